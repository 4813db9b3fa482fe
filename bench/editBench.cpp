// One range edit (undo snapshot, the change, sort, re-timing, index rebuild) and its Undo on a
// generated song of a million events.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "document/appState.h"
#include "document/document.h"
#include "document/undoClipboard.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "model/smfFile.h"
#include "model/smfWriter.h"
#include "platform/viewHooks.h"
#include "songGenerator.h"

namespace duzidu::bench {

namespace {

constexpr uint32_t songEvents = 1000000;

// The song of the document with the middle tenth of it marked.
void prepare(Document& doc) {
  clearUndo(doc);
  generateSong(doc.song, songEvents, 16);
  uint32_t last = doc.song.lastEvent->tick;
  doc.markFrom = last / 10 * 4;
  doc.markThru = last / 10 * 5;
}

enum class Timed { Both, Edit, Undo };

void rangeEditAndUndo(benchmark::State& state, bool (*edit)(Document&), Timed timed) {
  Document doc;
  prepare(doc);
  for (auto _ : state) {
    if (timed == Timed::Undo) state.PauseTiming();
    edit(doc);
    if (timed == Timed::Undo) state.ResumeTiming();
    if (timed == Timed::Edit) state.PauseTiming();
    undo(doc);
    if (timed == Timed::Edit) state.ResumeTiming();
  }
  state.counters["events"] = doc.song.eventCount;
  clearUndo(doc);
  clearSong(doc.song);
}

// Delete and Slide as the menu runs them, on the marked range.
bool deleteMarked(Document& doc) { return deleteRange(doc, markedRange(doc)).isDone(); }
bool slideMarked(Document& doc) {
  const Range range = markedRange(doc);
  return slideRange(doc, range, rangeLength(doc.song, range)).isDone();
}
void deleteThenUndo(benchmark::State& state) { rangeEditAndUndo(state, deleteMarked, Timed::Both); }
void deleteOnly(benchmark::State& state) { rangeEditAndUndo(state, deleteMarked, Timed::Edit); }
void undoOfDelete(benchmark::State& state) { rangeEditAndUndo(state, deleteMarked, Timed::Undo); }
void slideThenUndo(benchmark::State& state) { rangeEditAndUndo(state, slideMarked, Timed::Both); }
// Transpose by the dialog's default amount, an octave up, over the marked range.
bool transposeOctave(Document& doc) {
  return transpose(doc, markedRange(doc), 12, FoldMode::ByOctaves).isDone();
}
void transposeThenUndo(benchmark::State& state) {
  rangeEditAndUndo(state, transposeOctave, Timed::Both);
}

// A huge song: one Transpose of the middle tenth plus its Undo, then the memory that 17 edits in
// a row leave held, within the default undo budget.
constexpr uint32_t hugeEvents = 10000000;

void hugeTransposeThenUndo(benchmark::State& state) {
  Document doc;
  clearUndo(doc);
  generateSong(doc.song, hugeEvents, 64);
  uint32_t last = doc.song.lastEvent->tick;
  doc.markFrom = last / 10 * 4;
  doc.markThru = last / 10 * 5;
  for (auto _ : state) {
    transposeOctave(doc);
    undo(doc);
  }
  state.counters["events"] = doc.song.eventCount;
  clearUndo(doc);
  clearSong(doc.song);
}

void hugeSeventeenEdits(benchmark::State& state) {
  Document doc;
  doc.history.settings.memoryMB = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    clearUndo(doc);
    generateSong(doc.song, hugeEvents, 64);
    uint32_t last = doc.song.lastEvent->tick;
    doc.markFrom = last / 10 * 4;
    doc.markThru = last / 10 * 5;
    size_t before = residentNow();
    for (int edit = 0; edit < 17; ++edit) transposeOctave(doc);
    state.counters["snapshots"] = static_cast<double>(doc.history.undoSteps.size());
    state.counters["undoMB"] = static_cast<double>(residentNow() - before) / (1 << 20);
    state.counters["peakMB"] = static_cast<double>(peakResident()) / (1 << 20);
    clearUndo(doc);
    clearSong(doc.song);
  }
}

// The whole of a huge song: a Transpose, its Undo, its Redo and a Save (to a file in TMPDIR, flushed to
// disk), each timed on its own, with the resident memory after each, and the same song written
// into memory, the Save's yardstick. Wall-clock times: the Save's includes the disk's.
void hugeWholeSongTransposeUndoSave(benchmark::State& state) {
  Document doc;
  std::string file = (std::filesystem::temp_directory_path() /
                      ("duzidu-save-" + std::to_string(getpid()) + ".mid"))
                         .string();
  // Wall-clock and CPU time of one step, as counters "<name>Ms" and "<name>CpuMs".
  auto measure = [&state](const char* name, auto&& work) {
    auto cpuNow = [] {
      timespec now{};
      clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
      return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    };
    double cpu = cpuNow();
    auto begin = std::chrono::steady_clock::now();
    work();
    state.counters[std::string(name) + "Ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    state.counters[std::string(name) + "CpuMs"] = cpuNow() - cpu;
  };
  auto megabytes = [](size_t bytes) { return static_cast<double>(bytes) / (1 << 20); };
  for (auto _ : state) {
    state.PauseTiming();
    clearUndo(doc);
    generateSong(doc.song, hugeEvents, 64);
    doc.markFrom = doc.markThru = 0;
    state.counters["loadedMB"] = megabytes(residentNow());
    state.ResumeTiming();
    measure("transpose", [&] { transposeOctave(doc); });
    state.counters["transposeMB"] = megabytes(residentNow());
    measure("undo", [&] { undo(doc); });
    state.counters["undoMB"] = megabytes(residentNow());
    measure("redo", [&] { redo(doc); });
    state.counters["redoMB"] = megabytes(residentNow());
    measure("save", [&] { saveSongFile(file, doc.song); });
    state.counters["saveMB"] = megabytes(residentNow());
    measure("write", [&] {
      std::vector<uint8_t> image;
      writeSmf(doc.song, image);
      benchmark::DoNotOptimize(image.data());
    });
    state.PauseTiming();
    std::filesystem::remove(file);
    clearUndo(doc);
    clearSong(doc.song);
    state.ResumeTiming();
  }
}

}  // namespace

BENCHMARK(hugeTransposeThenUndo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(hugeWholeSongTransposeUndoSave)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(hugeSeventeenEdits)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1024);

BENCHMARK(deleteThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(deleteOnly)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(undoOfDelete)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(slideThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(transposeThenUndo)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace duzidu::bench
