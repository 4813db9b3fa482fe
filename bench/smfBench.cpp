// Reading (with sort, timing and index) and writing whole files held in memory.
#include <benchmark/benchmark.h>

#include <vector>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"
#include "songGenerator.h"

namespace duzidu::bench {

namespace {

// One generated file image per size, kept between benchmarks.
const std::vector<uint8_t>& image(uint32_t events, int tracks) {
  // The cache holds only one image, so asking for another size replaces it.
  static uint32_t madeEvents = 0;
  static int madeTracks = 0;
  static std::vector<uint8_t> bytes;
  if (madeEvents != events || madeTracks != tracks) {
    Song song;
    generateSong(song, events, tracks);
    bytes.clear();
    // Asks to free the old image before the new one is built, so the two are not held at once.
    bytes.shrink_to_fit();
    writeSmf(song, bytes);
    madeEvents = events;
    madeTracks = tracks;
  }
  return bytes;
}

void readSortTime(benchmark::State& state) {
  const auto& bytes = image(static_cast<uint32_t>(state.range(0)), static_cast<int>(state.range(1)));
  Song song;
  size_t songBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Sampled with timing paused; only the last iteration's growth reaches songBytes.
    size_t before = residentNow();
    state.ResumeTiming();
    readSmf(bytes.data(), bytes.size(), song);
    sortEvents(song);
    retimeSong(song);
    rebuildIndex(song);
    state.PauseTiming();
    songBytes = residentNow() - before;
    // Clearing here keeps its cost out of the timing and starts each load from an empty song.
    clearSong(song);
    state.ResumeTiming();
  }
  // An iteration-invariant rate multiplies the value by the iterations and divides by the elapsed
  // time, giving events per second.
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes/event"] = static_cast<double>(songBytes) / static_cast<double>(state.range(0));
  // This is the process peak, so it includes generating the image and every earlier benchmark.
  state.counters["peakRSS_MB"] = static_cast<double>(peakResident()) / (1 << 20);
}

// Writes a song as loaded from a file: what Save does after Open.
void write(benchmark::State& state) {
  Song song;
  generateSong(song, static_cast<uint32_t>(state.range(0)), static_cast<int>(state.range(1)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    writeSmf(song, out);
    // Keeps the compiler from discarding the written bytes.
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["events/s"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(out.size()) / (1 << 20);
}

}  // namespace

BENCHMARK(readSortTime)->Args({1000000, 16})->Args({2000000, 200})->Args({10000000, 64})
    ->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(write)->Args({1000000, 16})->Args({2000000, 200})->Args({10000000, 64})
    ->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace duzidu::bench

BENCHMARK_MAIN();
