// The note index of the Notes window, built from a song of 10 million events in 64 tracks: paid
// when the window opens and after every edit while it is open.
#include <benchmark/benchmark.h>

#include "songGenerator.h"
#include "tracks/noteIndex.h"

namespace duzidu::bench {

namespace {

void noteIndexBuild(benchmark::State& state) {
  Song song;
  generateSong(song, 10000000, 64);
  NoteIndex index;
  for (auto _ : state) index.build(song);
  state.counters["notes"] = double(index.size());
}
BENCHMARK(noteIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

}  // namespace duzidu::bench
