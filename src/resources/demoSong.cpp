/*
 * Builds the demo by appending events track by track, each Note Off right after its Note On, and
 * only afterwards sorts, times and indexes the song.
 */
#include "resources/demoSong.h"

#include <initializer_list>
#include <string_view>

#include "model/timing.h"

namespace duzidu {

namespace {

// Appends one event at the given tick; the song stays unsorted until buildDemoSong sorts it.
void add(Song& song, uint32_t tick, int track, uint8_t status, std::initializer_list<uint8_t> data,
         uint8_t metaType = 0) {
  appendEvent(song, makeEvent(tick, track, status, metaType, data.begin(),
                              static_cast<uint32_t>(data.size())));
}

void addText(Song& song, int track, uint8_t metaType, std::string_view text) {
  appendEvent(song, makeEvent(0, track, statusMeta, metaType, text.data(),
                              static_cast<uint32_t>(text.size())));
}

void addNote(Song& song, int track, uint8_t channel, uint32_t tick, uint32_t length, uint8_t key,
             uint8_t velocity) {
  // The Note Off goes in at tick + length with release velocity 0x40, so every note has an end.
  add(song, tick, track, static_cast<uint8_t>(0x90 | channel), {key, velocity});
  add(song, tick + length, track, static_cast<uint8_t>(0x80 | channel), {key, 0x40});
}

}  // namespace

void buildDemoSong(Song& song) {
  clearSong(song);
  song.format = 1;
  song.division = 96;
  insertTracks(song, 0, 3);

  addText(song, 0, metaTrackName, "Demo");
  add(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);  // 120 bpm
  add(song, 0, 0, statusMeta, {4, 2, 24, 8}, metaTimeSignature);

  addText(song, 1, metaTrackName, "Melody");
  add(song, 0, 1, 0xC0, {0});
  add(song, 0, 1, 0xB0, {7, 100});
  const uint8_t melody[] = {60, 62, 64, 65, 67, 65, 64, 62, 60, 64, 67, 72};
  uint32_t tick = 0;
  for (uint8_t key : melody) {
    addNote(song, 1, 0, tick, 90, key, 100);
    // Notes start one quarter note apart at division 96 and last 90 ticks, leaving a 6-tick gap
    // before the next.
    tick += 96;
  }

  addText(song, 2, metaTrackName, "Bass");
  add(song, 0, 2, 0xC1, {32});
  // Bars are 384 ticks apart and each bass note lasts 360 ticks, on channel 1 like the program
  // change 0xC1.
  for (uint32_t bar = 0; bar < 3; ++bar) addNote(song, 2, 1, bar * 384, 360, bar == 1 ? 41 : 36, 90);

  sortEvents(song);
  retimeSong(song);
  rebuildIndex(song);
}

}  // namespace duzidu
