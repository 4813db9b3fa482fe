// The Control Line's texts (time, position, tempo, time signature, marks) at the end of a song of
// 10 million events whose only tempo and time signature stand at its start: what every move of
// the current position and every timer tick during Follow pay.
#include <benchmark/benchmark.h>

#include "app/controlLineFields.h"
#include "document/appState.h"
#include "model/song.h"
#include "songGenerator.h"

namespace duzidu::bench {

namespace {

void controlLineTextsAtTheEnd(benchmark::State& state) {
  generateSong(currentSong, 10000000, 64);
  currentTick = currentSong.lastEvent->tick;
  markFrom = currentTick / 2;
  markThru = currentTick;
  for (auto _ : state) benchmark::DoNotOptimize(controlLineTexts());
  clearSong(currentSong);
  currentTick = markFrom = markThru = 0;
}

BENCHMARK(controlLineTextsAtTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace duzidu::bench
