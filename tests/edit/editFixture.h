// The common ground of the edit command tests: clean globals and a compact way to build and read
// back small songs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/appState.h"
#include "document/editResult.h"
#include "document/undoClipboard.h"
#include "model/song.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu::test {

// Sorted, timed and indexed, as a loaded song is.
inline void ready(Document& doc) { readySong(doc.song); }
inline Event* note(Document& doc, uint32_t tick, int track, int key, int velocity = 100,
                   int channel = 0) {
  return addEvent(doc.song, tick, track, static_cast<uint8_t>(0x90 | channel),
                  {key, velocity});
}
inline Event* control(Document& doc, uint32_t tick, int track, int controller, int value,
                      int channel = 0) {
  return addEvent(doc.song, tick, track, static_cast<uint8_t>(0xB0 | channel),
                  {controller, value});
}
inline std::vector<std::string> events(Document& doc) { return describeEvents(doc.song); }
inline void selectTracks(Document& doc, std::initializer_list<int> tracks) {
  for (int track : tracks) doc.song.tracks[static_cast<size_t>(track)].flags |= trackSelected;
}
inline bool indexIsCurrent(Document& doc) {
  if (doc.song.eventIndex.size() != doc.song.eventCount) return false;
  uint32_t i = 0;
  for (const Event* e = doc.song.firstEvent; e; e = e->next(), ++i) {
    if (e->index != i || doc.song.eventIndex[i] != e) return false;
  }
  return true;
}

class EditTest : public ::testing::Test {
 protected:
  GlobalStateGuard guard;

  Document& doc = guard.doc;
};

}  // namespace duzidu::test
