// One range edit (undo snapshot, the change, sort, re-timing, index rebuild) and its Undo on a
// generated song of a million events.
#include <benchmark/benchmark.h>

#include "document/appState.h"
#include "document/undoClipboard.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "platform/viewHooks.h"
#include "songGenerator.h"

namespace duzidu::bench {

namespace {

constexpr uint32_t songEvents = 1000000;

// The song in currentSong with the middle tenth of it marked.
void prepare() {
  clearUndo();
  generateSong(currentSong, songEvents, 16);
  uint32_t last = currentSong.lastEvent->tick;
  markFrom = last / 10 * 4;
  markThru = last / 10 * 5;
}

enum class Timed { Both, Edit, Undo };

void rangeEditAndUndo(benchmark::State& state, bool (*edit)(), Timed timed) {
  prepare();
  for (auto _ : state) {
    if (timed == Timed::Undo) state.PauseTiming();
    edit();
    if (timed == Timed::Undo) state.ResumeTiming();
    if (timed == Timed::Edit) state.PauseTiming();
    undo();
    if (timed == Timed::Edit) state.ResumeTiming();
  }
  state.counters["events"] = currentSong.eventCount;
  clearUndo();
  clearSong(currentSong);
}

void deleteThenUndo(benchmark::State& state) { rangeEditAndUndo(state, deleteRange, Timed::Both); }
void deleteOnly(benchmark::State& state) { rangeEditAndUndo(state, deleteRange, Timed::Edit); }
void undoOfDelete(benchmark::State& state) { rangeEditAndUndo(state, deleteRange, Timed::Undo); }
void slideThenUndo(benchmark::State& state) { rangeEditAndUndo(state, slideRange, Timed::Both); }
// Transpose answers its dialog from the settings only when hooks say Ok; without hooks it is
// refused, so it runs here with the default amount through a hook that answers Ok.
struct OkHooks : ViewHooks {
  bool runDialog(DialogId) override { return true; }
};
void transposeThenUndo(benchmark::State& state) {
  OkHooks hooks;
  setViewHooks(&hooks);
  rangeEditAndUndo(state, transpose, Timed::Both);
  setViewHooks(nullptr);
}

// A huge song: one Transpose of the middle tenth plus its Undo, then the memory that 17 edits in
// a row leave held, within the default undo budget.
constexpr uint32_t hugeEvents = 10000000;

void hugeTransposeThenUndo(benchmark::State& state) {
  OkHooks hooks;
  setViewHooks(&hooks);
  clearUndo();
  generateSong(currentSong, hugeEvents, 64);
  uint32_t last = currentSong.lastEvent->tick;
  markFrom = last / 10 * 4;
  markThru = last / 10 * 5;
  for (auto _ : state) {
    transpose();
    undo();
  }
  state.counters["events"] = currentSong.eventCount;
  clearUndo();
  clearSong(currentSong);
  setViewHooks(nullptr);
}

void hugeSeventeenEdits(benchmark::State& state) {
  OkHooks hooks;
  setViewHooks(&hooks);
  undoMemoryMB = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    clearUndo();
    generateSong(currentSong, hugeEvents, 64);
    uint32_t last = currentSong.lastEvent->tick;
    markFrom = last / 10 * 4;
    markThru = last / 10 * 5;
    size_t before = residentNow();
    for (int edit = 0; edit < 17; ++edit) transpose();
    int kept = 0;
    while (kept < undoDepth && undoStack[kept]) ++kept;
    state.counters["snapshots"] = kept;
    state.counters["undoMB"] = static_cast<double>(residentNow() - before) / (1 << 20);
    state.counters["peakMB"] = static_cast<double>(peakResident()) / (1 << 20);
    clearUndo();
    clearSong(currentSong);
  }
  undoMemoryMB = defaultUndoMemoryMB;
  setViewHooks(nullptr);
}

}  // namespace

BENCHMARK(hugeTransposeThenUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(hugeSeventeenEdits)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1024);

BENCHMARK(deleteThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(deleteOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(undoOfDelete)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(slideThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(transposeThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace duzidu::bench
