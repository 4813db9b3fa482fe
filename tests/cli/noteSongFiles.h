// Small songs of notes for the tests of the tool's note-timing operations: built in code, saved to
// a file for the tool, and read back as short texts per event.
#pragma once

#include <string>
#include <vector>

#include "model/smfFile.h"
#include "model/song.h"
#include "support/byteBuilder.h"
#include "tracks/noteSpans.h"

namespace duzidu::test {

struct NoteSpec {
  uint32_t start;
  uint32_t end;
  int key;
  int velocity = 100;
};

// Division 96 at 120 bpm (5.208 ms a tick); `signature` (numerator, denominator exponent) at
// tick 0 unless numerator is 0; the notes on track 1, channel 1, and controller 7 at each of
// `controllers`.
inline void buildNoteSong(Song& song, const std::vector<NoteSpec>& notes,
                          std::pair<int, int> signature = {0, 0},
                          const std::vector<uint32_t>& controllers = {}) {
  clearSong(song);
  song.format = 1;
  song.division = 96;
  ensureTrackCount(song, 2);
  addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  if (signature.first)
    addEvent(song, 0, 0, statusMeta, {signature.first, signature.second, 24, 8},
             metaTimeSignature);
  for (const NoteSpec& n : notes) {
    addEvent(song, n.start, 1, 0x90, {n.key, n.velocity});
    addEvent(song, n.end, 1, 0x80, {n.key, 0});
  }
  for (uint32_t tick : controllers) addEvent(song, tick, 1, 0xB0, {7, 100});
  readySong(song);
}

// "on 60 @10", "off 60 @50", "cc 7 @10": the channel events in list order.
inline std::vector<std::string> channelEvents(const Song& song) {
  std::vector<std::string> out;
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->status < 0x80 || e->status >= 0xF0) continue;
    const char* kind = isNoteStart(*e) ? "on" : isNoteEnd(*e) ? "off" : "cc";
    out.push_back(std::string(kind) + " " + std::to_string(e->data()[0]) + " @" +
                  std::to_string(e->tick));
  }
  return out;
}

}  // namespace duzidu::test
