// Edits of a few notes in a huge song through the edit bracket, as the Notes window runs them:
// a move of 1,000 notes, its Undo and Redo, with the undo step of the whole song (as every edit
// took before) and with the step of the ticks the move touches, and with the note index kept
// beside; a resize and a delete of them.
#include <benchmark/benchmark.h>

#include <chrono>

#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "songGenerator.h"
#include "tracks/noteEdits.h"
#include "tracks/noteIndex.h"

namespace duzidu::bench {

namespace {

// 1,000 notes from the middle of the song, lowest keys first (the generated notes leave at least
// 20 ticks before the next of their key, so a move of 10 ticks is never refused).
std::vector<NoteSpan> middleNotes(const Song& song) {
  NoteIndex index;
  index.build(song);
  std::vector<NoteSpan> notes;
  const uint32_t middle = songEndTick(song) / 2;
  for (int pitch = 0; pitch < pitchCount && notes.size() < 1000; ++pitch) {
    std::span<const NoteSpan> row = index.row(pitch);
    for (uint32_t i = index.firstStarting(pitch, middle); i < row.size() && notes.size() < 1000;
         ++i)
      notes.push_back(row[i]);
  }
  return notes;
}

void notesMoveUndoRedo(benchmark::State& state) {
  const bool partial = state.range(0) != 0;
  Document doc;
  generateSong(doc.song, 10000000, 64);
  auto milliseconds = [](auto from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
  };
  double move = 0, undone = 0, redone = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<NoteSpan> notes = middleNotes(doc.song);
    const EditScope scope = partial ? moveScope(notes, 10) : EditScope{};
    state.ResumeTiming();
    auto begin = std::chrono::steady_clock::now();
    if (acquireSong(doc) && beforeEdit(doc, scope)) {
      moveNotes(doc.song, notes, 10, 0);
      afterEdit(doc);
    }
    move += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    undo(doc);
    undone += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    redo(doc);
    redone += milliseconds(begin);
    undo(doc);
    clearUndo(doc);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["moveMs"] = move / runs;
  state.counters["undoMs"] = undone / runs;
  state.counters["redoMs"] = redone / runs;
}
BENCHMARK(notesMoveUndoRedo)
    ->ArgName("partial")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same move with the note index kept beside the song as the open Notes window keeps it: the
// move followed in it, and after Undo and Redo the index built again (argument `follow:0`, what
// the window did before) or the run they put back followed (`follow:1`).
void notesMoveUndoRedoIndexed(benchmark::State& state) {
  const bool follow = state.range(0) != 0;
  Document doc;
  generateSong(doc.song, 10000000, 64);
  NoteIndex index;
  index.build(doc.song);
  auto milliseconds = [](auto from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
  };
  auto restored = [&] {
    if (!follow || !index.followRestore(doc.song, doc.changes.lastRun)) index.build(doc.song);
  };
  double move = 0, undone = 0, redone = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<NoteSpan> notes = middleNotes(doc.song);
    state.ResumeTiming();
    auto begin = std::chrono::steady_clock::now();
    if (acquireSong(doc) && beforeEdit(doc, moveScope(notes, 10))) {
      const IndexChange change = moveNotes(doc.song, notes, 10, 0);
      afterEdit(doc);
      if (!index.followMove(doc.song, notes, 10, 0, change)) index.build(doc.song);
    }
    move += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    undo(doc);
    restored();
    undone += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    redo(doc);
    restored();
    redone += milliseconds(begin);
    state.PauseTiming();
    undo(doc);
    restored();
    clearUndo(doc);
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["moveMs"] = move / runs;
  state.counters["undoMs"] = undone / runs;
  state.counters["redoMs"] = redone / runs;
}
BENCHMARK(notesMoveUndoRedoIndexed)
    ->ArgName("follow")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The Notes window's other edits of the same 1,000 notes, with the step of the ticks they touch:
// a resize by 10 ticks (edit 0) and a delete (edit 1), each with its Undo and Redo.
void notesEditUndoRedo(benchmark::State& state) {
  const bool resize = state.range(0) == 0;
  Document doc;
  generateSong(doc.song, 10000000, 64);
  auto milliseconds = [](auto from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
  };
  double edit = 0, undone = 0, redone = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<NoteSpan> notes = middleNotes(doc.song);
    const EditScope scope = resize ? resizeScope(notes, 10) : notesScope(notes);
    state.ResumeTiming();
    auto begin = std::chrono::steady_clock::now();
    if (acquireSong(doc) && beforeEdit(doc, scope)) {
      if (resize)
        resizeNotes(doc.song, notes, 10);
      else
        deleteNotes(doc.song, notes);
      afterEdit(doc);
    }
    edit += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    undo(doc);
    undone += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    redo(doc);
    redone += milliseconds(begin);
    undo(doc);
    clearUndo(doc);
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["editMs"] = edit / runs;
  state.counters["undoMs"] = undone / runs;
  state.counters["redoMs"] = redone / runs;
}
BENCHMARK(notesEditUndoRedo)
    ->ArgName("edit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

}  // namespace duzidu::bench
