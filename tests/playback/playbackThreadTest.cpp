#include "playback/playbackThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "model/song.h"
#include "playback/midiOutput.h"
#include "playback/playbackEngines.h"
#include "playback/simulatedRtmidi.h"
#include "playback/transport.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using Strings = std::vector<std::string>;

bool isReset(const SimulatedRtmidi::Sent& sent) {
  return !sent.sysEx && (sent.bytes[0] & 0xF0) == 0xB0 && (sent.bytes[1] == 120 || sent.bytes[1] == 121);
}

class PlaybackThread : public ::testing::Test {
 protected:
  void SetUp() override {
    setRtmidi(&sim);
    setPlaybackEngine(&systemPlaybackEngine());
    // 96000 us per quarter at 96 ticks per quarter: a tick is a millisecond.
    addEvent(currentSong, 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51);
  }
  void setUpPorts(int count) {
    for (int i = 0; i < count; ++i) sim.addHardware("port " + std::to_string(i));
    ASSERT_EQ(initMidiOutput(), rtmidiOk);
    rtmidiReady = true;
  }
  void play(uint32_t startTick) {
    test::readySong(currentSong);
    startPlayback(startTick);
    joinPlaybackThread();
  }
  int portOfInstance(uint32_t instance) const {
    for (int i = 0; i < portCount; ++i)
      if (outputPorts[i].appInstance == instance) return i;
    return -1;
  }
  // Every message but the resets: "#send clock pPORT bytes", SysEx marked with "sysex".
  Strings played() const {
    Strings lines;
    for (const auto& sent : sim.sent()) {
      if (isReset(sent)) continue;
      std::string line = "#" + std::to_string(sent.send) + " " + std::to_string(sent.clock) + " p" +
                         std::to_string(portOfInstance(sent.source)) + (sent.sysEx ? " sysex" : "");
      char hex[4];
      for (uint8_t b : sent.bytes) {
        std::snprintf(hex, sizeof hex, " %02X", b);
        line += hex;
      }
      lines.push_back(line);
    }
    return lines;
  }
  // One line per send: "clock pPORT xCOUNT", resets included.
  Strings sends() const {
    Strings lines;
    uint32_t last = 0;
    for (const auto& sent : sim.sent()) {
      if (sent.send != last)
        lines.push_back(std::to_string(sent.clock) + " p" +
                        std::to_string(portOfInstance(sent.source)) + " x0");
      last = sent.send;
      std::string& line = lines.back();
      size_t x = line.rfind('x');
      line = line.substr(0, x + 1) + std::to_string(std::stoi(line.substr(x + 1)) + 1);
    }
    return lines;
  }

  GlobalStateGuard state;
  SimulatedRtmidi sim;
};

TEST_F(PlaybackThread, ChaseSendsTheStateBeforeTheStartThenEveryEventAtItsTime) {
  setUpPorts(1);
  addEvent(currentSong, 0, 1, 0xFF, {'P', 'n', 'o'}, 0x03);  // never sent
  addEvent(currentSong, 0, 1, 0xC0, {5});
  addEvent(currentSong, 10, 1, 0xB0, {7, 100});
  addEvent(currentSong, 20, 1, 0xB0, {7, 80});     // folded over the volume before
  addEvent(currentSong, 30, 1, 0xE0, {0, 40});     // pitch bend: never folded
  addEvent(currentSong, 35, 1, 0xE0, {0, 50});
  addEvent(currentSong, 40, 1, 0xC0, {6});         // program: never folded
  addEvent(currentSong, 50, 1, 0x90, {60, 100});   // notes before the start: not sent
  addEvent(currentSong, 52, 1, 0xA0, {60, 10});
  addEvent(currentSong, 55, 1, 0xB0, {3, 1});      // not a chase controller: not folded
  addEvent(currentSong, 56, 1, 0xB0, {3, 2});
  addEvent(currentSong, 58, 1, 0xB1, {7, 90});     // another channel: a message of its own
  addEvent(currentSong, 60, 1, 0xF0, {0x7E, 0x7F, 0xF7});  // flushes the batch
  addEvent(currentSong, 70, 1, 0xB0, {10, 64});
  addEvent(currentSong, 80, 1, 0xB0, {10, 48});
  addEvent(currentSong, 1000, 1, 0x90, {62, 100});
  addEvent(currentSong, 1500, 1, 0x80, {62, 0});
  play(1000);

  // Resets at clock 0, 10 ms of sleep, the chase at 10, then the timed phase from 10.
  EXPECT_EQ(played(), (Strings{"#2 10 p0 C0 05", "#2 10 p0 B0 07 50", "#2 10 p0 E0 00 28",
                               "#2 10 p0 E0 00 32", "#2 10 p0 C0 06", "#2 10 p0 B0 03 01",
                               "#2 10 p0 B0 03 02", "#2 10 p0 B1 07 5A",
                               "#3 10 p0 sysex F0 7E 7F F7", "#4 10 p0 B0 0A 30",
                               "#5 10 p0 90 3E 64", "#6 510 p0 80 3E 00"}));
}

TEST_F(PlaybackThread, NoChaseFromTheFirstEventAndSysExGoesAtItsOwnTimeAfterThePendingBatch) {
  setUpPorts(1);
  addEvent(currentSong, 100, 1, 0x90, {60, 100});
  addEvent(currentSong, 100, 1, 0x90, {64, 100});
  addEvent(currentSong, 100, 2, 0xF0, {0x43, 0x10, 0xF7});
  addEvent(currentSong, 200, 1, 0x80, {60, 0});
  addEvent(currentSong, 300, 1, 0xF7, {0xF0, 0x41, 0xF7});  // escaped bytes go out as they are
  addEvent(currentSong, 300, 1, 0x80, {64, 0});
  play(0);
  EXPECT_EQ(played(), (Strings{"#2 110 p0 90 3C 64", "#2 110 p0 90 40 64",
                               "#3 110 p0 sysex F0 43 10 F7", "#4 210 p0 80 3C 00",
                               "#5 310 p0 sysex F0 41 F7", "#6 310 p0 80 40 00"}));
}

TEST_F(PlaybackThread, BatchesHoldAtMost32MessagesOfOnePortAndOneDueTime) {
  setUpPorts(2);
  for (int note = 20; note < 60; ++note) addEvent(currentSong, 100, 1, 0x90, {note, 1});
  addEvent(currentSong, 0, 2, 0xFF, {3}, 0x21);  // port 3 of 2: port 1
  addEvent(currentSong, 100, 2, 0x90, {60, 1});
  addEvent(currentSong, 100, 3, 0x90, {61, 1});
  addEvent(currentSong, 101, 3, 0x90, {62, 1});
  addEvent(currentSong, 0, 4, 0xFF, {1}, 0x21);  // a muted track still changes its port
  addEvent(currentSong, 100, 4, 0x90, {63, 1});
  currentSong.tracks[4].muted = 1;
  play(0);
  EXPECT_EQ(sends(), (Strings{"0 p0 x32", "0 p1 x32",  // resets
                              "110 p0 x32", "110 p0 x8", "110 p1 x1", "110 p0 x1", "111 p0 x1",
                              "111 p0 x32", "111 p1 x32"}));
  EXPECT_EQ(currentSong.tracks[2].port, 3);
  EXPECT_EQ(currentSong.tracks[4].port, 1);
}

TEST_F(PlaybackThread, MutedTracksAreLeftOutOfTheChaseAndTheTimedPhase) {
  setUpPorts(2);
  addEvent(currentSong, 0, 1, 0xFF, {1}, 0x21);
  addEvent(currentSong, 0, 1, 0xC0, {9});
  addEvent(currentSong, 10, 1, 0xF0, {0x01, 0xF7});
  addEvent(currentSong, 100, 1, 0x90, {60, 1});
  addEvent(currentSong, 100, 2, 0x90, {61, 1});
  currentSong.tracks[1].muted = 1;
  play(50);
  EXPECT_EQ(played(), (Strings{"#3 60 p0 90 3D 01"}));
  EXPECT_EQ(currentSong.tracks[1].port, 0);  // its port event was skipped in the chase
}

TEST_F(PlaybackThread, PlayingToTheEndSetsEndReachedAndResetsEveryPortAtBothEnds) {
  setUpPorts(2);
  addEvent(currentSong, 0, 1, 0x90, {60, 1});
  addEvent(currentSong, 40, 1, 0x80, {60, 0});
  play(0);
  EXPECT_TRUE(endReached);
  EXPECT_FALSE(playing);
  EXPECT_EQ(playerThread, 0u);
  EXPECT_EQ(playCursor.load(), nullptr);
  EXPECT_EQ(sends(), (Strings{"0 p0 x32", "0 p1 x32", "10 p0 x1", "50 p0 x1", "50 p0 x32",
                              "50 p1 x32"}));
  auto sent = sim.sent();
  for (int c = 0; c < 16; ++c) {  // per channel: reset all controllers, then all sound off
    EXPECT_EQ(sent[2 * c].bytes, (std::vector<uint8_t>{uint8_t(0xB0 + c), 121, 0}));
    EXPECT_EQ(sent[2 * c + 1].bytes, (std::vector<uint8_t>{uint8_t(0xB0 + c), 120, 0}));
  }
  Strings calls = sim.calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "timer 1"), 1);
  EXPECT_EQ(calls.back(), "timer 2");
}

TEST_F(PlaybackThread, AStopDuringALongPauseIsNoticedWithinOneSlice) {
  setUpPorts(1);
  addEvent(currentSong, 0, 1, 0x90, {60, 1});
  addEvent(currentSong, 60000, 1, 0x80, {60, 0});
  sim.onSleep = [](uint32_t clock) {
    if (clock >= 5000) playing = false;
  };
  play(0);
  EXPECT_FALSE(endReached);
  EXPECT_EQ(playerThread, 0u);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 90 3C 01"}));
  auto sent = sim.sent();
  EXPECT_TRUE(isReset(sent.back()));
  EXPECT_LE(sent.back().clock, 5050u);
}

TEST_F(PlaybackThread, StopWaitsForTheThreadOnRealTime) {
  setUpPorts(1);
  sim.followRealTime();
  addEvent(currentSong, 0, 1, 0x90, {60, 1});
  addEvent(currentSong, 30000, 1, 0x80, {60, 0});
  test::readySong(currentSong);
  startPlayback(0);
  ASSERT_TRUE(playing);
  while (played().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stopPlayback();
  EXPECT_FALSE(playing);
  EXPECT_FALSE(endReached);
  EXPECT_EQ(playerThread, 0u);
  EXPECT_EQ(played(), (Strings{"#2 " + played()[0].substr(3)}));
  EXPECT_TRUE(isReset(sim.sent().back()));
}

TEST_F(PlaybackThread, NoPortMeansNoThread) {
  setUpPorts(0);
  addEvent(currentSong, 0, 1, 0x90, {60, 1});
  play(0);
  EXPECT_FALSE(playing);
  EXPECT_EQ(playerThread, 0u);
  EXPECT_TRUE(sim.sent().empty());
}

}  // namespace
}  // namespace duzidu
