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
  Document doc;
  generateSong(doc.song, 10000000, 64);
  doc.currentTick = doc.song.lastEvent->tick;
  doc.markFrom = doc.currentTick / 2;
  doc.markThru = doc.currentTick;
  for (auto _ : state) benchmark::DoNotOptimize(controlLineTexts(doc));
  clearSong(doc.song);
  doc.currentTick = doc.markFrom = doc.markThru = 0;
}

BENCHMARK(controlLineTextsAtTheEnd)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace duzidu::bench
