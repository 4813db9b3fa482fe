// The two list windows on large songs, painted offscreen: one repaint at the start, the middle
// and the end of the song, 1,000 Page Down presses in the event list, and the memory the
// windows add per event.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "model/timing.h"
#include "../songGenerator.h"
#include "tracks/trackSummary.h"
#include "ui/eventListWindow.h"
#include "ui/trackListWindow.h"

namespace duzidu::bench {

namespace {

QApplication* application() {
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto runtime = std::filesystem::temp_directory_path() / "duzidu-ui-bench";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    static int argc = 1;
    static char name[] = "duzidu_ui_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// The generated 10-million-event song, made once for every benchmark that needs it.
void bigSong() {
  static bool made = false;
  if (made && currentSong.eventCount >= 9000000) return;
  generateSong(currentSong, 10000000, 64);
  made = true;
}

// 200 tracks over 10,000 bars (division 480, 4/4): each track plays one note every fourth bar.
void wideSong() {
  clearSong(currentSong);
  currentSong.division = 480;
  insertTracks(currentSong, 0, 200);
  const uint8_t signature[4] = {4, 2, 24, 8};
  appendEvent(currentSong, makeEvent(0, 0, statusMeta, metaTimeSignature, signature, 4));
  for (uint32_t bar = 0; bar < 10000; bar++) {
    for (int t = 1; t < 200; t++) {
      if ((bar + uint32_t(t)) % 4) continue;
      const uint8_t on[2] = {uint8_t(36 + t % 48), 100}, off[2] = {uint8_t(36 + t % 48), 0};
      appendEvent(currentSong, makeEvent(bar * 1920, t, uint8_t(0x90 | t % 16), 0, on, 2));
      appendEvent(currentSong, makeEvent(bar * 1920 + 100, t, uint8_t(0x90 | t % 16), 0, off, 2));
    }
  }
  sortEvents(currentSong);
  retimeSong(currentSong);
  rebuildIndex(currentSong);
}

// Paints the list area into an image as a repaint would.
void paint(QWidget* area, QImage& image) {
  area->render(&image);
}

uint32_t placeAt(int where) {
  uint32_t last = currentSong.eventCount ? currentSong.eventCount - 1 : 0;
  return where == 0 ? 0 : where == 1 ? last / 2 : last;
}

void eventListRepaint(benchmark::State& state) {
  application();
  bigSong();
  resetEventList();
  EventListWindow window;
  window.resize(1000, 800);
  window.show();
  window.songChanged();
  goToEvent(placeAt(int(state.range(0))));
  window.follow();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) paint(area, image);
  state.counters["rows"] = double(eventRowCount());
}
BENCHMARK(eventListRepaint)->ArgName("start_middle_end")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void eventListPageDown1000(benchmark::State& state) {
  application();
  bigSong();
  resetEventList();
  EventListWindow window;
  window.resize(1000, 800);
  window.show();
  window.songChanged();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    goToEvent(0);
    window.follow();
    state.ResumeTiming();
    for (int i = 0; i < 1000; i++) {
      QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
      QApplication::sendEvent(window.listArea(), &press);
      paint(area, image);
    }
  }
  state.counters["row"] = double(currentRow);
}
BENCHMARK(eventListPageDown1000)->Unit(benchmark::kMillisecond);

void trackListRepaint(benchmark::State& state) {
  application();
  wideSong();
  freeTrackSummary();
  markTrackSummaryStale();
  rebuildTrackSummary();
  TrackListWindow window;
  window.resize(1400, 900);
  window.show();
  uint32_t bars = uint32_t(barCount());
  uint32_t bar = state.range(0) == 0 ? 0 : state.range(0) == 1 ? bars / 2 : bars - 1;
  currentTick = positionToTick(currentSong, {bar, 0, 0});
  currentTrack = state.range(0) == 0 ? 0 : state.range(0) == 1 ? 100 : 199;
  window.refresh();
  QWidget* area = window.listArea()->viewport();
  QImage image(area->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) paint(area, image);
  state.counters["tracks"] = double(currentSong.trackCount);
  state.counters["bars"] = double(bars);
  freeTrackSummary();
  clearSong(currentSong);
}
BENCHMARK(trackListRepaint)->ArgName("start_middle_end")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// What the event list holds per event: nothing without a track filter, one row number per listed
// event with one. Measured as the growth of the resident set while the rows are built.
void eventListMemory(benchmark::State& state) {
  application();
  bigSong();
  resetEventList();
  bool filter = state.range(0) != 0;
  for (TrackEntry& entry : currentSong.tracks) entry.flags = filter ? trackSelected : 0;
  if (filter) currentSong.tracks[0].flags = 0;
  double perEvent = 0;
  for (auto _ : state) {
    state.PauseTiming();
    resetEventList();
    size_t before = residentNow();
    state.ResumeTiming();
    EventListWindow window;
    window.resize(1000, 800);
    window.show();
    window.songChanged();
    benchmark::DoNotOptimize(eventRowCount());
    state.PauseTiming();
    perEvent = double(residentNow() - before) / currentSong.eventCount;
    state.ResumeTiming();
  }
  for (TrackEntry& entry : currentSong.tracks) entry.flags = 0;
  resetEventList();
  state.counters["bytes_per_event"] = perEvent;
}
BENCHMARK(eventListMemory)->ArgName("filtered")->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace duzidu::bench
