// The track list's rebuild of its summary and bars grid on generated songs of 1 and 10 million
// events: the cost paid once after every change of the song.
#include <benchmark/benchmark.h>

#include "model/song.h"
#include "songGenerator.h"
#include "tracks/trackSummary.h"

namespace duzidu::bench {

namespace {

void rebuildSummary(benchmark::State& state) {
  Document doc;
  generateSong(doc.song, uint32_t(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    markTrackSummaryStale(doc);
    rebuildTrackSummary(doc);
    benchmark::DoNotOptimize(trackSummary(doc, 0));
  }
  state.counters["events"] = double(doc.song.eventCount);
  state.counters["bars"] = double(barCount(doc));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(doc.song.eventCount));
  freeTrackSummary(doc);
  clearSong(doc.song);
}

BENCHMARK(rebuildSummary)
    ->ArgNames({"events", "tracks"})
    ->Args({1000000, 16})
    ->Args({10000000, 16})
    ->Args({1000000, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace duzidu::bench
