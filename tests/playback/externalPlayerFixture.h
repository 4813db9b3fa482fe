// Shared by the external player's tests: the program's state reset and a document, a scratch
// folder that TMP points at (so the temporary file lands there), and a bounded wait for what
// another process does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"

namespace duzidu::test {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Polls until `done` holds; false after `limit` (a guard against hanging, not a timing check).
inline bool waitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Division 96 in 4/4: bar 5 starts at tick 1536.
constexpr uint32_t bar5 = 4 * 4 * 96;

// Every kind of event before bar 5 and some after it; track 3 is muted.
inline void buildBar5Song(Song& song) {
  addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(song, 0, 0, statusMeta, {'A'}, metaTrackName);
  addEvent(song, 0, 0, statusMeta, {4, 2, 24, 8}, metaTimeSignature);
  addEvent(song, 0, 0, statusMeta, {0, 0}, 0x59);  // key signature
  addEvent(song, 0, 1, statusMeta, {1}, metaPort);
  addEvent(song, 0, 1, 0xC0, {5});
  addEvent(song, 0, 3, 0xB3, {7, 1});
  addEvent(song, 100, 1, 0xB0, {7, 100});
  addEvent(song, 200, 1, 0x90, {60, 90});
  addEvent(song, 300, 1, 0x80, {60, 0});
  addEvent(song, 400, 1, 0xA0, {60, 20});
  addEvent(song, 500, 1, 0xD0, {30});
  addEvent(song, 600, 1, 0xE0, {0, 0x50});
  addEvent(song, 700, 2, statusSysEx, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  addEvent(song, 768, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
  addEvent(song, 1000, 0, statusMeta, {'x'}, 0x01);  // text
  addEvent(song, bar5, 1, 0x90, {62, 90});
  addEvent(song, bar5, 3, 0x93, {64, 90});
  addEvent(song, bar5 + 20, 0, statusMeta, {'y'}, 0x01);
  addEvent(song, bar5 + 96, 1, 0x80, {62, 0});
  addEvent(song, bar5 + 100, 1, 0xB0, {10, 64});
  song.tracks[3].muted = 1;
  test::readySong(song);
}

inline const std::vector<std::string> bar5Expected = {
    "0 0 FF 51 07 A1 20",       "1 0 FF 21 01",       "1 0 C0 00 05",
    "1 0 B0 00 07 64",          "1 0 D0 00 1E",       "1 0 E0 00 00 50",
    "2 0 F0 00 7E 7F 09 01 F7", "0 0 FF 51 0F 42 40", "1 0 90 00 3E 5A",
    "1 96 80 00 3E 00",         "1 100 B0 00 0A 40",
};

class ExternalPlayerFixture : public ::testing::Test {
 protected:
  ExternalPlayerFixture() : tmp_("TMP", dir.dir().c_str()) { external.tempFile.initTempFilePath(); }
  // Starts the player on the document's song as Play does; a failure reaches the hooks' error
  // boxes.
  bool startExternal(uint32_t startTick) {
    return player.systemEngine().startExternal(doc.song, startTick);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  Player& player = doc.player();
  ExternalPlayer& external = player.external;
  TempDir dir;

 private:
  ScopedEnv tmp_;
};

}  // namespace duzidu::test
