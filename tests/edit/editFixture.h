// The common ground of the edit command tests: clean globals, scripted dialogs that answer Ok,
// and a compact way to build and read back small songs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/appState.h"
#include "document/undoClipboard.h"
#include "edit/editSettings.h"
#include "model/song.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu::test {

// Sorted, timed and indexed, as a loaded song is.
inline void ready() { readySong(currentSong); }
inline Event* note(uint32_t tick, int track, int key, int velocity = 100, int channel = 0) {
  return addEvent(currentSong, tick, track, static_cast<uint8_t>(0x90 | channel),
                  {key, velocity});
}
inline Event* control(uint32_t tick, int track, int controller, int value, int channel = 0) {
  return addEvent(currentSong, tick, track, static_cast<uint8_t>(0xB0 | channel),
                  {controller, value});
}
inline std::vector<std::string> events() { return describeEvents(currentSong); }
inline void selectTracks(std::initializer_list<int> tracks) {
  for (int track : tracks) currentSong.tracks[static_cast<size_t>(track)].flags |= trackSelected;
}
inline bool indexIsCurrent() {
  if (currentSong.eventIndex.size() != currentSong.eventCount) return false;
  uint32_t i = 0;
  for (const Event* e = currentSong.firstEvent; e; e = e->next, ++i) {
    if (e->index != i || currentSong.eventIndex[i] != e) return false;
  }
  return true;
}

class EditTest : public ::testing::Test {
 protected:
  EditTest() {
    resetEditSettings();
    guard.hooks.onDialog = [this](DialogId dialog) {
      dialogs.push_back(dialog);
      return dialogOk;
    };
  }
  ~EditTest() override { resetEditSettings(); }

  GlobalStateGuard guard;
  bool dialogOk = true;
  std::vector<DialogId> dialogs;
};

}  // namespace duzidu::test
