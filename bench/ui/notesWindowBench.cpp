// The Notes window on large songs, painted offscreen: a repaint at several zooms and places of a
// 10-million-event song, edits of 1,000 notes with their Undo and Redo, the memory the window adds per
// event, and the open of the window on 100,000 events.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <chrono>

#include "../songGenerator.h"
#include "benchApplication.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/undoClipboard.h"
#include "model/timing.h"
#include "tracks/noteEdits.h"
#include "tracks/noteIndex.h"
#include "ui/notesView.h"
#include "ui/notesWindow.h"

namespace duzidu::bench {

namespace {


// The one song the benchmarks edit, kept from one benchmark to the next.
Document& benchDocument() {
  static Document doc;
  return doc;
}

void songOf(uint32_t events) {
  if (benchDocument().song.eventCount + 1000 >= events && benchDocument().song.eventCount <= events + 1000) return;
  clearUndo(benchDocument());
  generateSong(benchDocument().song, events, 64);
}

// Zoom 0: the whole song in the width; 1: about 4 bars; 2: 4 ticks a pixel (a few beats).
void place(NotesView* view, int zoom, int where) {
  view->fitSong();
  const uint32_t end = songEndTick(benchDocument().song);
  if (zoom == 1)
    view->zoomTime(view->ticksPerPixel() * 900 / (4.0 * 4 * ticksPerQuarter(benchDocument().song)));
  if (zoom == 2) view->zoomTime(view->ticksPerPixel() / 4);
  const uint32_t tick = where == 0 ? 0 : where == 1 ? end / 2 : end - end / 100;
  goToTick(benchDocument(), tick);
  view->follow();
}

void notesRepaint(benchmark::State& state) {
  benchApplication();
  songOf(10000000);
  NotesWindow window(benchDocument());
  window.resize(1000, 800);
  window.show();
  NotesView* view = window.view();
  view->songChanged();
  place(view, int(state.range(0)), int(state.range(1)));
  QWidget* area = view->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) area->render(&image);
  state.counters["ticks_per_pixel"] = view->ticksPerPixel();
}
BENCHMARK(notesRepaint)
    ->ArgNames({"zoom", "where"})
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

// 1,000 notes from the middle of the song edited in the window (the generated notes leave at
// least 20 ticks before the next of their key, so nothing is refused), then Undo and Redo, each
// followed by what the main window does after an edit not the view's own (the view told the
// song changed, its index built again). Edit 0: moved 10 ticks on; 1: made 10 ticks longer;
// 2: deleted; 3: their velocity set. Counters: each step's wall time.
void notesEdit1000UndoRedo(benchmark::State& state) {
  benchApplication();
  songOf(10000000);
  NotesWindow window(benchDocument());
  window.resize(1000, 800);
  window.show();
  NotesView* view = window.view();
  view->songChanged();
  auto milliseconds = [](auto from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
  };
  double edit = 0, undone = 0, redone = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const NoteIndex& index = view->index();
    NoteSelection chosen;
    const uint32_t middle = songEndTick(benchDocument().song) / 2;
    for (int pitch = 0; pitch < pitchCount && chosen.size() < 1000; ++pitch) {
      std::span<const NoteSpan> row = index.row(pitch);
      for (uint32_t i = index.firstStarting(pitch, middle); i < row.size() && chosen.size() < 1000;
           ++i)
        chosen.push_back(benchDocument().song.eventIndex[row[i].on]);
      if (chosen.size() >= 1000) break;
    }
    view->select(chosen);
    std::vector<NoteSpan> notes = selectedSpans(benchDocument().song, index, chosen);
    state.ResumeTiming();
    auto begin = std::chrono::steady_clock::now();
    switch (state.range(0)) {
      case 0: view->moveSelection(10, 0); break;
      case 1: view->resizeSelection(10); break;
      case 2: view->deleteSelection(); break;
      default: view->setVelocity(notes, 30); break;
    }
    edit += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    undo(benchDocument());
    view->songChanged();
    undone += milliseconds(begin);
    begin = std::chrono::steady_clock::now();
    redo(benchDocument());
    view->songChanged();
    redone += milliseconds(begin);
    state.PauseTiming();
    undo(benchDocument());
    view->songChanged();
    state.ResumeTiming();
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["editMs"] = edit / runs;
  state.counters["undoMs"] = undone / runs;
  state.counters["redoMs"] = redone / runs;
  state.counters["refused"] = view->refusal().isEmpty() ? 0 : 1;
  clearUndo(benchDocument());
}
BENCHMARK(notesEdit1000UndoRedo)
    ->ArgName("edit")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same move of the notes alone (ticks, places, times, index), without the bracket's step and
// the note index: back and forth, the notes' positions read again from their events each time.
void notesMove1000Only(benchmark::State& state) {
  songOf(10000000);
  Song& song = benchDocument().song;
  NoteIndex index;
  index.build(song);
  std::vector<NoteSpan> notes;
  for (int pitch = 0; pitch < pitchCount && notes.size() < 1000; ++pitch)
    for (const NoteSpan& note : index.row(pitch)) {
      if (note.start < songEndTick(song) / 2) continue;
      notes.push_back(note);
      if (notes.size() >= 1000) break;
    }
  std::vector<std::pair<Event*, Event*>> events;
  for (const NoteSpan& note : notes)
    events.push_back({song.eventIndex[note.on], song.eventIndex[note.off]});
  int direction = 1;
  for (auto _ : state) {
    moveNotes(song, notes, 10 * direction, 0);
    direction = -direction;
    state.PauseTiming();
    for (size_t i = 0; i < notes.size(); ++i)
      notes[i] = {events[i].first->tick, events[i].second->tick, events[i].first->index,
                  events[i].second->index};
    state.ResumeTiming();
  }
}
BENCHMARK(notesMove1000Only)->Unit(benchmark::kMillisecond)->Iterations(4);

// What the window holds per event of the song while it is open: the note index.
void notesMemory(benchmark::State& state) {
  benchApplication();
  songOf(10000000);
  double perEvent = 0, indexBytes = 0;
  for (auto _ : state) {
    size_t before = residentNow();
    NotesWindow window(benchDocument());
    window.resize(1000, 800);
    window.show();
    window.view()->songChanged();
    indexBytes = double(window.view()->index().bytes()) / benchDocument().song.eventCount;
    state.PauseTiming();
    perEvent = double(residentNow() - before) / benchDocument().song.eventCount;
    state.ResumeTiming();
  }
  state.counters["bytes_per_event"] = perEvent;
  state.counters["index_bytes_per_event"] = indexBytes;
}
BENCHMARK(notesMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// View > Notes on a song of 100,000 events: the window built, shown and painted once.
void notesOpen100k(benchmark::State& state) {
  benchApplication();
  songOf(100000);
  for (auto _ : state) {
    NotesWindow window(benchDocument());
    window.resize(1000, 800);
    window.show();
    window.view()->songChanged();
    window.repaint();
  }
}
BENCHMARK(notesOpen100k)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace duzidu::bench
