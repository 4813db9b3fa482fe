// The two list windows on large songs, painted offscreen: one repaint at the start, the middle
// and the end of the song, 1,000 Page Down presses in the event list, and the memory the
// windows add per event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <string>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "model/timing.h"
#include "../songGenerator.h"
#include "benchApplication.h"
#include "tracks/trackSummary.h"
#include "ui/eventListWindow.h"
#include "ui/trackListWindow.h"

namespace duzidu::bench {

namespace {


// The document of the generated 10-million-event song, made once for every benchmark that needs
// it.
Document& bigSong() {
  static Document doc;
  if (doc.song.eventCount < 9000000) generateSong(doc.song, 10000000, 64);
  return doc;
}

// 200 tracks over 10,000 bars (division 480, 4/4): each track plays one note every fourth bar.
void wideSong(Document& doc) {
  clearSong(doc.song);
  doc.song.division = 480;
  insertTracks(doc.song, 0, 200);
  const uint8_t signature[4] = {4, 2, 24, 8};
  appendEvent(doc.song, makeEvent(0, 0, statusMeta, metaTimeSignature, signature, 4));
  for (uint32_t bar = 0; bar < 10000; bar++) {
    for (int t = 1; t < 200; t++) {
      if ((bar + uint32_t(t)) % 4) continue;
      const uint8_t on[2] = {uint8_t(36 + t % 48), 100}, off[2] = {uint8_t(36 + t % 48), 0};
      appendEvent(doc.song, makeEvent(bar * 1920, t, uint8_t(0x90 | t % 16), 0, on, 2));
      appendEvent(doc.song, makeEvent(bar * 1920 + 100, t, uint8_t(0x90 | t % 16), 0, off, 2));
    }
  }
  sortEvents(doc.song);
  retimeSong(doc.song);
  rebuildIndex(doc.song);
}

// Paints the list area into an image as a repaint would.
void paint(QWidget* area, QImage& image) {
  area->render(&image);
}

uint32_t placeAt(const Document& doc, int where) {
  uint32_t last = doc.song.eventCount ? doc.song.eventCount - 1 : 0;
  return where == 0 ? 0 : where == 1 ? last / 2 : last;
}

void eventListRepaint(benchmark::State& state) {
  benchApplication();
  Document& doc = bigSong();
  resetEventList(doc);
  EventListWindow window(doc);
  window.resize(1000, 800);
  window.show();
  window.songChanged();
  goToEvent(doc, placeAt(doc, int(state.range(0))));
  window.follow();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) paint(area, image);
  state.counters["rows"] = double(eventRowCount(doc));
}
BENCHMARK(eventListRepaint)->ArgName("start_middle_end")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void eventListPageDown1000(benchmark::State& state) {
  benchApplication();
  Document& doc = bigSong();
  resetEventList(doc);
  EventListWindow window(doc);
  window.resize(1000, 800);
  window.show();
  window.songChanged();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    goToEvent(doc, 0);
    window.follow();
    state.ResumeTiming();
    for (int i = 0; i < 1000; i++) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QApplication::sendEvent(window.listArea(), &press);
      paint(area, image);
    }
  }
  state.counters["row"] = double(doc.currentRow);
}
BENCHMARK(eventListPageDown1000)->Unit(benchmark::kMillisecond);

void trackListRepaint(benchmark::State& state) {
  Document doc;
  benchApplication();
  wideSong(doc);
  freeTrackSummary(doc);
  markTrackSummaryStale(doc);
  rebuildTrackSummary(doc);
  TrackListWindow window(doc);
  window.resize(1400, 900);
  window.show();
  uint32_t bars = uint32_t(barCount(doc));
  uint32_t bar = state.range(0) == 0 ? 0 : state.range(0) == 1 ? bars / 2 : bars - 1;
  doc.currentTick = positionToTick(doc.song, {bar, 0, 0});
  doc.currentTrack = state.range(0) == 0 ? 0 : state.range(0) == 1 ? 100 : 199;
  window.refresh();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) paint(area, image);
  state.counters["tracks"] = double(doc.song.trackCount);
  state.counters["bars"] = double(bars);
  freeTrackSummary(doc);
  clearSong(doc.song);
}
BENCHMARK(trackListRepaint)->ArgName("start_middle_end")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// What the event list holds per event: nothing without a track filter, one row number per listed
// event with one. Measured as the growth of the resident set while the rows are built.
void eventListMemory(benchmark::State& state) {
  benchApplication();
  Document& doc = bigSong();
  resetEventList(doc);
  bool filter = state.range(0) != 0;
  for (TrackEntry& entry : doc.song.tracks) entry.flags = filter ? trackSelected : 0;
  if (filter) doc.song.tracks[0].flags = 0;
  double perEvent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetEventList(doc);
    size_t before = residentNow();
    state.ResumeTiming();
    EventListWindow window(doc);
    window.resize(1000, 800);
    window.show();
    window.songChanged();
    benchmark::DoNotOptimize(eventRowCount(doc));
    state.PauseTiming();
    perEvent = double(residentNow() - before) / doc.song.eventCount;
    state.ResumeTiming();
  }
  for (TrackEntry& entry : doc.song.tracks) entry.flags = 0;
  resetEventList(doc);
  state.counters["bytes_per_event"] = perEvent;
}
BENCHMARK(eventListMemory)->ArgName("filtered")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace duzidu::bench
