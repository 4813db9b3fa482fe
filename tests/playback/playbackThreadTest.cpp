#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "model/song.h"
#include "playback/builtinSynth.h"
#include "playback/playbackThread.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "support/simulatedMidi.h"

namespace duzidu {
namespace {

using test::addEvent;
using Strings = std::vector<std::string>;

bool isReset(const SimulatedMidi::Sent& sent) {
  return !sent.sysEx && (sent.bytes[0] & 0xF0) == 0xB0 && (sent.bytes[1] == 120 || sent.bytes[1] == 121);
}

class PlaybackThread : public ::testing::Test {
 protected:
  void SetUp() override {
    player.setEngine(&player.systemEngine());
    player.addListener([this](const PlayerNotice& notice) {
      if (notice.kind != PlayerNotice::State) notices.push_back(notice.text);
    });
    // 96000 us per quarter at 96 ticks per quarter: a tick is a millisecond.
    addEvent(doc.song, 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51);
  }
  void setUpPorts(int count) {
    for (int i = 0; i < count; ++i) sim.addOutput("port " + std::to_string(i));
    ASSERT_EQ(player.startOutput(sim.outputs(), &sim.clock), "");
    player.rtmidiReady = true;
  }
  void play(uint32_t startTick) {
    test::readySong(doc.song);
    player.start(doc.song, startTick);
    player.waitForThread();
  }
  // Every message but the resets: "#send clock pPORT bytes", SysEx marked with "sysex".
  Strings played() const {
    Strings lines;
    for (const auto& sent : sim.sent()) {
      if (isReset(sent)) continue;
      std::string line = "#" + std::to_string(sent.send) + " " + std::to_string(sent.clock) + " p" +
                         std::to_string(sent.output) + (sent.sysEx ? " sysex" : "");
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
        lines.push_back(std::to_string(sent.clock) + " p" + std::to_string(sent.output) + " x0");
      last = sent.send;
      std::string& line = lines.back();
      size_t x = line.rfind('x');
      line = line.substr(0, x + 1) + std::to_string(std::stoi(line.substr(x + 1)) + 1);
    }
    return lines;
  }

  GlobalStateGuard state;
  Document& doc = state.doc;
  SimulatedMidi sim;
  Player player;    // goes before the outputs it has open
  Strings notices;  // the texts of the notices other than state changes
};

TEST_F(PlaybackThread, ChaseSendsTheStateBeforeTheStartThenEveryEventAtItsTime) {
  setUpPorts(1);
  addEvent(doc.song, 0, 1, 0xFF, {'P', 'n', 'o'}, 0x03);  // never sent
  addEvent(doc.song, 0, 1, 0xC0, {5});
  addEvent(doc.song, 10, 1, 0xB0, {7, 100});
  addEvent(doc.song, 20, 1, 0xB0, {7, 80});     // the last volume
  addEvent(doc.song, 30, 1, 0xE0, {0, 40});
  addEvent(doc.song, 35, 1, 0xE0, {0, 50});     // the last bend
  addEvent(doc.song, 40, 1, 0xC0, {6});         // the last program
  addEvent(doc.song, 50, 1, 0x90, {60, 100});   // notes before the start: not sent
  addEvent(doc.song, 52, 1, 0xA0, {60, 10});
  addEvent(doc.song, 55, 1, 0xB0, {3, 1});
  addEvent(doc.song, 56, 1, 0xB0, {3, 2});
  addEvent(doc.song, 58, 1, 0xB1, {7, 90});     // another channel: a message of its own
  addEvent(doc.song, 60, 1, 0xF0, {0x7E, 0x7F, 0xF7});  // flushes the batch
  addEvent(doc.song, 70, 1, 0xB0, {10, 64});
  addEvent(doc.song, 80, 1, 0xB0, {10, 48});
  addEvent(doc.song, 1000, 1, 0x90, {62, 100});
  addEvent(doc.song, 1500, 1, 0x80, {62, 0});
  play(1000);

  // Resets at clock 0, 10 ms of sleep, the chase at 10, then the timed phase from 10.
  EXPECT_EQ(played(), (Strings{"#2 10 p0 B0 07 50", "#2 10 p0 E0 00 32", "#2 10 p0 C0 06",
                               "#2 10 p0 B0 03 02", "#2 10 p0 B1 07 5A",
                               "#3 10 p0 sysex F0 7E 7F F7", "#4 10 p0 B0 0A 30",
                               "#5 10 p0 90 3E 64", "#6 510 p0 80 3E 00"}));
}

// A chase of 10,055 messages flooded the output, and only 14 controllers were folded, each only
// within one batch: the rest went out as they stood, and bank selects not at all.
TEST_F(PlaybackThread, TheChaseSendsTheLastValueOfEverySlotInItsPlaceAndEveryParameterEntry) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::vector<int>>> events;  // track, status and data bytes
    Strings chased;
  };
  const Case cases[] = {
      {"every controller, program, pressure and bend: the last value, in its place",
       {{1, {0xB0, 74, 1}}, {1, {0xB0, 7, 100}}, {1, {0xD0, 5}}, {1, {0xB0, 74, 2}},
        {1, {0xE0, 0, 60}}, {1, {0xB0, 7, 110}}, {1, {0xD0, 6}}, {1, {0xE0, 0, 64}},
        {1, {0xB0, 119, 3}}, {1, {0xB0, 119, 4}}},
       {"B0 4A 02", "B0 07 6E", "D0 06", "E0 00 40", "B0 77 04"}},
      {"channels and ports apart",
       {{1, {0xB0, 7, 1}}, {1, {0xB1, 7, 2}}, {2, {0xB0, 7, 3}}, {1, {0xB0, 7, 4}}},
       {"p0 B1 07 02", "p1 B0 07 03", "p0 B0 07 04"}},
      {"the bank in effect goes with its program; a later bank select follows",
       {{1, {0xB0, 0, 1}}, {1, {0xB0, 32, 2}}, {1, {0xC0, 5}}, {1, {0xB0, 0, 3}},
        {1, {0xB0, 7, 9}}},
       {"B0 00 01", "B0 20 02", "C0 05", "B0 00 03", "B0 07 09"}},
      {"a program chosen twice takes the bank of the last choice",
       {{1, {0xB0, 0, 1}}, {1, {0xC0, 5}}, {1, {0xB0, 0, 2}}, {1, {0xC0, 6}}},
       {"B0 00 02", "C0 06"}},
      {"RPN and NRPN entries all, in their order",
       {{1, {0xB0, 101, 0}}, {1, {0xB0, 100, 0}}, {1, {0xB0, 6, 12}}, {1, {0xB0, 38, 0}},
        {1, {0xB0, 99, 1}}, {1, {0xB0, 98, 8}}, {1, {0xB0, 6, 70}}, {1, {0xB0, 96, 0}},
        {1, {0xB0, 101, 127}}, {1, {0xB0, 100, 127}}},
       {"B0 65 00", "B0 64 00", "B0 06 0C", "B0 26 00", "B0 63 01", "B0 62 08", "B0 06 46",
        "B0 60 00", "B0 65 7F", "B0 64 7F"}},
      {"a reset all controllers keeps its place after the values it resets",
       {{1, {0xB0, 1, 50}}, {1, {0xB0, 121, 0}}, {1, {0xB0, 11, 90}}},
       {"B0 01 32", "B0 79 00", "B0 0B 5A"}},
  };
  setUpPorts(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clearSong(doc.song);
    addEvent(doc.song, 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51);
    addEvent(doc.song, 0, 2, 0xFF, {1}, 0x21);  // track 2 plays on port 1
    uint32_t tick = 1;
    for (const auto& [track, bytes] : c.events) {
      auto status = static_cast<uint8_t>(bytes[0]);
      if (bytes.size() == 2)
        addEvent(doc.song, tick++, track, status, {bytes[1]});
      else
        addEvent(doc.song, tick++, track, status, {bytes[1], bytes[2]});
    }
    addEvent(doc.song, 100, 1, 0x90, {60, 1});
    size_t before = sim.sent().size();
    play(100);
    Strings chased;
    auto sent = sim.sent();
    // Past the resets of both ports at each end.
    for (size_t i = before + 64; i + 64 < sent.size(); ++i) {
      if (sent[i].bytes[0] == 0x90 || sent[i].bytes[0] == 0x80) continue;
      std::string line =
          c.chased[0].rfind("p", 0) == 0 ? "p" + std::to_string(sent[i].output) + " " : "";
      char hex[4];
      for (size_t b = 0; b < sent[i].bytes.size(); ++b) {
        std::snprintf(hex, sizeof hex, b ? " %02X" : "%02X", sent[i].bytes[b]);
        line += hex;
      }
      chased.push_back(line);
    }
    EXPECT_EQ(chased, c.chased);
  }
}

TEST_F(PlaybackThread, TenThousandVolumeChangesChaseAsOneMessage) {
  setUpPorts(1);
  for (int i = 0; i < 10000; ++i) addEvent(doc.song, 0, 1, 0xB0, {7, i % 128});
  addEvent(doc.song, 10, 1, 0x90, {60, 1});
  play(10);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 B0 07 0F", "#3 10 p0 90 3C 01", "#4 10 p0 80 3C 00"}));
}

TEST_F(PlaybackThread, AnOutputWithALeadGetsEachMessageThatEarlyWithItsDueTime) {
  setUpPorts(1);
  sim.leadMs = 20;
  addEvent(doc.song, 0, 1, 0xB0, {7, 100});
  addEvent(doc.song, 50, 1, 0x90, {62, 1});
  addEvent(doc.song, 100, 1, 0x90, {60, 1});
  addEvent(doc.song, 110, 1, 0xF0, {0x01, 0xF7});
  addEvent(doc.song, 500, 1, 0x80, {60, 0});
  play(50);
  std::vector<std::pair<uint32_t, uint32_t>> clockAndDue;
  for (const auto& sent : sim.sent())
    if (!isReset(sent)) clockAndDue.push_back({sent.clock, sent.due});
  // The chase at once (due 0). The timed phase starts at clock 10 and puts the song's start one
  // lead later, at 31: a note at the start point was due at once and landed a period behind the
  // notes after it. Each message goes one lead and 1 ms before its due time; at the end the note
  // still sounding ends at once.
  EXPECT_EQ(clockAndDue, (std::vector<std::pair<uint32_t, uint32_t>>{
                             {10, 0}, {10, 31}, {60, 81}, {70, 91}, {460, 481}, {480, 0}}));
}

// Killing the JACK server left the playback thread sending into nothing at full speed, and only
// SIGKILL ended the tool.
TEST_F(PlaybackThread, ALostOutputEndsPlaybackWithinOneSliceAndIsReportedOnce) {
  setUpPorts(2);
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  addEvent(doc.song, 60000, 1, 0x80, {60, 0});
  sim.clock.onSleep = [this](uint32_t clock) {
    if (clock >= 1000) sim.loseOutput(1, "The JACK server stopped: playback ended.");
  };
  play(0);
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(player.endReached);
  EXPECT_LE(sim.sent().back().clock, 1050u);
  EXPECT_TRUE(player.outputGone());
  EXPECT_TRUE(player.reportLostOutput());
  EXPECT_EQ(notices, Strings{"port 1: The JACK server stopped: playback ended."});
  EXPECT_FALSE(player.reportLostOutput());
}

TEST_F(PlaybackThread, NoChaseFromTheFirstEventAndSysExGoesAtItsOwnTimeAfterThePendingBatch) {
  setUpPorts(1);
  addEvent(doc.song, 100, 1, 0x90, {60, 100});
  addEvent(doc.song, 100, 1, 0x90, {64, 100});
  addEvent(doc.song, 100, 2, 0xF0, {0x43, 0x10, 0xF7});
  addEvent(doc.song, 200, 1, 0x80, {60, 0});
  addEvent(doc.song, 300, 1, 0xF7, {0xF0, 0x41, 0xF7});  // escaped bytes go out as they are
  addEvent(doc.song, 300, 1, 0x80, {64, 0});
  play(0);
  EXPECT_EQ(played(), (Strings{"#2 110 p0 90 3C 64", "#2 110 p0 90 40 64",
                               "#3 110 p0 sysex F0 43 10 F7", "#4 210 p0 80 3C 00",
                               "#5 310 p0 sysex F0 41 F7", "#6 310 p0 80 40 00"}));
}

TEST_F(PlaybackThread, BatchesHoldAtMost32MessagesOfOnePortAndOneDueTime) {
  setUpPorts(2);
  for (int note = 20; note < 60; ++note) addEvent(doc.song, 100, 1, 0x90, {note, 1});
  addEvent(doc.song, 0, 2, 0xFF, {3}, 0x21);  // port 3 of 2: port 1
  addEvent(doc.song, 100, 2, 0x90, {60, 1});
  addEvent(doc.song, 100, 3, 0x90, {61, 1});
  addEvent(doc.song, 101, 3, 0x90, {62, 1});
  addEvent(doc.song, 0, 4, 0xFF, {1}, 0x21);  // a muted track still changes its port
  addEvent(doc.song, 100, 4, 0x90, {63, 1});
  doc.song.tracks[4].muted = 1;
  play(0);
  EXPECT_EQ(sends(), (Strings{"0 p0 x32", "0 p1 x32",  // resets
                              "110 p0 x32", "110 p0 x8", "110 p1 x1", "110 p0 x1", "111 p0 x1",
                              "111 p0 x32", "111 p0 x10", "111 p1 x1",  // the notes' ends
                              "111 p0 x32", "111 p1 x32"}));
  EXPECT_EQ(player.trackPort(2), 3);
  EXPECT_EQ(player.trackPort(4), 1);
}

TEST_F(PlaybackThread, MutedTracksAreLeftOutOfTheChaseAndTheTimedPhase) {
  setUpPorts(2);
  addEvent(doc.song, 0, 1, 0xFF, {1}, 0x21);
  addEvent(doc.song, 0, 1, 0xC0, {9});
  addEvent(doc.song, 10, 1, 0xF0, {0x01, 0xF7});
  addEvent(doc.song, 100, 1, 0x90, {60, 1});
  addEvent(doc.song, 100, 2, 0x90, {61, 1});
  doc.song.tracks[1].muted = 1;
  play(50);
  EXPECT_EQ(played(), (Strings{"#3 60 p0 90 3D 01", "#4 60 p0 80 3D 00"}));
  EXPECT_EQ(player.trackPort(1), 0);  // its port event was skipped in the chase
}

TEST_F(PlaybackThread, PlayingToTheEndSetsEndReachedAndResetsEveryPortAtBothEnds) {
  setUpPorts(2);
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  addEvent(doc.song, 40, 1, 0x80, {60, 0});
  play(0);
  EXPECT_TRUE(player.endReached);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.playerThread, 0u);
  EXPECT_EQ(player.playCursor.load(), nullptr);
  EXPECT_EQ(sends(), (Strings{"0 p0 x32", "0 p1 x32", "10 p0 x1", "50 p0 x1", "50 p0 x32",
                              "50 p1 x32"}));
  auto sent = sim.sent();
  for (int c = 0; c < 16; ++c) {  // per channel: reset all controllers, then all sound off
    EXPECT_EQ(sent[2 * c].bytes, (std::vector<uint8_t>{uint8_t(0xB0 + c), 121, 0}));
    EXPECT_EQ(sent[2 * c + 1].bytes, (std::vector<uint8_t>{uint8_t(0xB0 + c), 120, 0}));
  }
}

TEST_F(PlaybackThread, AStopDuringALongPauseIsNoticedWithinOneSlice) {
  setUpPorts(1);
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  addEvent(doc.song, 60000, 1, 0x80, {60, 0});
  sim.clock.onSleep = [this](uint32_t clock) {
    if (clock >= 5000) player.playing = false;
  };
  play(0);
  EXPECT_FALSE(player.endReached);
  EXPECT_EQ(player.playerThread, 0u);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 90 3C 01", "#3 5010 p0 80 3C 00"}));
  auto sent = sim.sent();
  EXPECT_TRUE(isReset(sent.back()));
  EXPECT_LE(sent.back().clock, 5050u);
}

TEST_F(PlaybackThread, StopWaitsForTheThreadOnRealTime) {
  setUpPorts(1);
  sim.clock.followRealTime();
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  addEvent(doc.song, 30000, 1, 0x80, {60, 0});
  test::readySong(doc.song);
  player.start(doc.song, 0);
  ASSERT_TRUE(player.playing);
  while (played().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  player.stop();
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(player.endReached);
  EXPECT_EQ(player.playerThread, 0u);
  Strings lines = played();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 3), "#2 ");
  EXPECT_EQ(lines[1].substr(0, 3), "#3 ");
  EXPECT_EQ(lines[1].substr(lines[1].size() - 8), "80 3C 00");
  EXPECT_TRUE(isReset(sim.sent().back()));
}

TEST_F(PlaybackThread, NoPortMeansNoThread) {
  setUpPorts(0);
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  play(0);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(player.playerThread, 0u);
  EXPECT_TRUE(sim.sent().empty());
}


// Only a Note Off per channel message of a stop was missing: notes held by the song (and by its
// pedal) went on sounding after Stop until the resets, and on a synthesizer that ignores them,
// for ever.
TEST_F(PlaybackThread, AStopEndsTheHeldChordAndLiftsThePedalBeforeTheResets) {
  setUpPorts(1);
  addEvent(doc.song, 0, 1, 0xB0, {64, 127});
  for (int key : {60, 64, 67}) addEvent(doc.song, 0, 1, 0x90, {key, 90});
  addEvent(doc.song, 5, 1, 0x80, {64, 0});
  addEvent(doc.song, 60000, 1, 0x80, {60, 0});
  sim.clock.onSleep = [this](uint32_t clock) {
    if (clock >= 1000) player.playing = false;
  };
  play(0);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 B0 40 7F", "#2 10 p0 90 3C 5A", "#2 10 p0 90 40 5A",
                               "#2 10 p0 90 43 5A", "#3 15 p0 80 40 00", "#4 1015 p0 80 3C 00",
                               "#4 1015 p0 80 43 00", "#4 1015 p0 B0 40 00"}));
  EXPECT_TRUE(isReset(sim.sent().back()));
}

TEST_F(PlaybackThread, AProgramChangeAfterItsNoteAtOneTickGoesFirst) {
  setUpPorts(1);
  addEvent(doc.song, 100, 1, 0x90, {60, 90});
  addEvent(doc.song, 100, 1, 0xC0, {5});
  addEvent(doc.song, 100, 1, 0x80, {59, 0});
  addEvent(doc.song, 200, 1, 0x80, {60, 0});
  play(0);
  EXPECT_EQ(played(), (Strings{"#2 110 p0 80 3B 00", "#2 110 p0 C0 05", "#2 110 p0 90 3C 5A",
                               "#3 210 p0 80 3C 00"}));
  EXPECT_EQ(test::describeEvents(doc.song)[1].substr(0, 8), "1 100 90");  // the song keeps its order
}

TEST_F(PlaybackThread, ASpanEndsAtItsThruAndEndsWhatSoundsThere) {
  setUpPorts(1);
  addEvent(doc.song, 0, 1, 0x90, {60, 90});
  addEvent(doc.song, 100, 1, 0x90, {62, 90});   // the thru: not played
  addEvent(doc.song, 200, 1, 0x80, {60, 0});
  test::readySong(doc.song);
  player.start(doc.song, 0, {0, 100, false});
  player.waitForThread();
  EXPECT_TRUE(player.endReached);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 90 3C 5A", "#3 110 p0 80 3C 00"}));

  // A loop holds only a start inside its range: from before it, the song plays to its end.
  size_t before = played().size();
  player.start(doc.song, 0, {50, 100, true});
  player.waitForThread();
  EXPECT_TRUE(player.endReached);
  EXPECT_EQ(played().size() - before, 4u);  // both notes, the off of one, the end of the other
}

// A two-bar loop: each seam ends the notes still sounding, chases the range's start (its program
// and pedal) and plays it again from the seam, on time.
TEST_F(PlaybackThread, ALoopJumpsBackAtItsThruEndingNotesAndChasingTheStart) {
  setUpPorts(1);
  addEvent(doc.song, 50, 1, 0xC0, {7});
  addEvent(doc.song, 100, 1, 0x90, {60, 90});
  addEvent(doc.song, 150, 1, 0xC0, {8});
  addEvent(doc.song, 250, 1, 0x90, {62, 90});   // still sounding at the seam
  addEvent(doc.song, 300, 1, 0x80, {62, 0});    // at the thru: not played
  addEvent(doc.song, 400, 1, 0x90, {64, 90});   // after the range: never played
  sim.clock.onSleep = [this](uint32_t clock) {
    if (clock >= 500) player.playing = false;
  };
  test::readySong(doc.song);
  player.start(doc.song, 100, {100, 300, true});
  player.waitForThread();
  EXPECT_FALSE(player.endReached);
  EXPECT_EQ(played(),
            (Strings{"#2 10 p0 C0 07", "#3 10 p0 90 3C 5A", "#4 60 p0 C0 08", "#5 160 p0 90 3E 5A",
                     "#6 210 p0 80 3C 00", "#6 210 p0 80 3E 00", "#7 210 p0 C0 07",
                     "#8 210 p0 90 3C 5A", "#9 260 p0 C0 08", "#10 360 p0 90 3E 5A",
                     "#11 410 p0 80 3C 00", "#11 410 p0 80 3E 00", "#12 410 p0 C0 07",
                     "#13 410 p0 90 3C 5A", "#14 460 p0 C0 08", "#15 510 p0 80 3C 00"}));
}

TEST_F(PlaybackThread, RestrikeSendsTheNotesSoundingAtTheStartAfterTheChase) {
  setUpPorts(1);
  addEvent(doc.song, 0, 1, 0x90, {60, 90});
  addEvent(doc.song, 0, 1, 0x90, {64, 80});
  addEvent(doc.song, 10, 1, 0x80, {64, 0});
  addEvent(doc.song, 100, 1, 0x80, {60, 0});
  player.restrikeNotes = true;
  play(50);
  EXPECT_EQ(played(), (Strings{"#2 10 p0 90 3C 5A", "#3 60 p0 80 3C 00"}));
  player.restrikeNotes = false;
  play(50);
  EXPECT_EQ(played().size(), 3u);  // the off alone
}

// The clicks always went to the first port, so with a system port in use they played as notes of
// that port instead of through the built-in synthesizer.
TEST_F(PlaybackThread, ClicksSoundThroughTheirOwnOutputWhenThereIsOneElseOnChannel10OfThePort) {
  addEvent(doc.song, 0, 1, 0x90, {60, 90});
  addEvent(doc.song, 200, 1, 0x80, {60, 0});
  player.metronome.mode = MetronomeMode::WhilePlaying;
  const struct {
    bool ownOutput;
    int clickOutput;
  } cases[] = {{true, 1}, {false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ownOutput);
    SimulatedMidi midi;
    midi.addOutput("port 0");
    constexpr uint32_t synthLead = 20;  // the synthesizer's audio buffer
    if (c.ownOutput) midi.addClickOutput(builtinSynthName, synthLead);
    ASSERT_EQ(player.startOutput(midi.outputs(), &midi.clock), "");
    test::readySong(doc.song);
    player.start(doc.song, 0);
    player.waitForThread();
    player.stopOutput();

    std::vector<SimulatedMidi::Sent> clicks, notes;
    int clickResets = 0;
    for (const auto& sent : midi.sent()) {
      if (isReset(sent) && sent.output == c.clickOutput && (sent.bytes[0] & 0x0F) == 9)
        ++clickResets;
      if (sent.bytes[0] == 0x99 && sent.bytes[2] > 0) clicks.push_back(sent);
      if ((sent.bytes[0] & 0xEF) == 0x80) notes.push_back(sent);
    }
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) EXPECT_EQ(note.output, 0) << "the song plays on its port";
    // A beat every 96 ms from the song's start, accented on the bar's first.
    ASSERT_EQ(clicks.size(), 3u);
    for (size_t i = 0; i < clicks.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(clicks[i].output, c.clickOutput);
      EXPECT_EQ(clicks[i].bytes[1], i == 0 ? 76 : 77);
      EXPECT_EQ(clicks[i].due, notes[0].due + 96 * i) << "on the beat, with the song";
      // The synthesizer sounds a message one buffer after it gets it: the click goes that early.
      EXPECT_GE(clicks[i].due, clicks[i].clock + (c.ownOutput ? synthLead : 0));
    }
    // Where the clicks play, they are reset at both ends: nothing of them goes on sounding.
    EXPECT_EQ(clickResets, 4);
  }
}

}  // namespace
}  // namespace duzidu
