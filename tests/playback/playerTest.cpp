/*
 * Drives the Player transport through a ScriptedEngine, which counts starts and stops and reports
 * whatever success a test sets. Each test checks the `playing` and `resumePending` flags and which
 * menu items are enabled. The Transport fixture loads notes at ticks 0, 96 and 192, then retimes
 * and indexes the song before any test starts it. An edit bracketed by `beforeEdit` and
 * `afterEdit` stops playback and restarts it at the play cursor's tick. The last test runs two
 * players against two simulated outputs to show each keeps to its own song and listeners.
 */
#include "playback/player.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "support/simulatedMidi.h"

namespace duzidu {
namespace {

using test::addEvent;

// Lets a test force success or failure of either path. `lastStart` holds a tick after an external
// start but milliseconds after a thread start.
struct ScriptedEngine : PlaybackEngine {
  bool externalWorks = true;
  bool threadWorks = true;
  int externalStarts = 0, externalStops = 0, threadStarts = 0;
  uint32_t lastStart = 0;
  bool startExternal(const Song&, uint32_t tick) override {
    ++externalStarts;
    lastStart = tick;
    return externalWorks;
  }
  void stopExternal() override { ++externalStops; }
  bool startThread(const Song&, uint32_t ms) override {
    ++threadStarts;
    lastStart = ms;
    return threadWorks;
  }
};

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    player.setEngine(&engine);
    for (uint32_t tick : {0u, 96u, 192u}) addEvent(doc.song, tick, 0, 0x90, {60, 1});
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  Player& player = doc.player();
  ScriptedEngine engine;
};

TEST_F(Transport, ThreadPlaybackRunsThroughItsStates) {
  player.rtmidiReady = true;
  // Starting must clear `resumePending` even though this start is not a resume.
  player.resumePending = true;
  player.start(doc.song, 96);
  EXPECT_TRUE(player.playing);
  EXPECT_FALSE(player.resumePending);
  // The cursor begins at the song's first event even when playback starts at tick 96.
  EXPECT_EQ(player.playCursor.load(), doc.song.firstEvent);
  EXPECT_EQ(engine.lastStart, tickToMs(doc.song, 96));
  EXPECT_TRUE(transportEnabled(doc, controlStop));
  EXPECT_FALSE(commandEnabled(doc, cmdExternalPlayer));

  player.stop();
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
  EXPECT_TRUE(commandEnabled(doc, cmdExternalPlayer));

  // The hooks are cleared so the second stop can be shown to make no calls at all.
  hooks.clear();
  player.stop();  // not playing: nothing
  EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(Transport, ExternalPlayerIsPreferredAndItsFailureLeavesTheTransportStopped) {
  player.rtmidiReady = true;
  player.useExtPlayer = true;
  player.start(doc.song, 192);
  EXPECT_EQ(engine.externalStarts, 1);
  EXPECT_EQ(engine.threadStarts, 0);
  // The external player gets the raw tick 192, not a time in milliseconds.
  EXPECT_EQ(engine.lastStart, 192u);
  EXPECT_TRUE(player.playing);
  player.stop();
  EXPECT_EQ(engine.externalStops, 1);

  engine.externalWorks = false;
  player.resumePending = true;
  hooks.clear();
  player.start(doc.song, 0);
  EXPECT_FALSE(player.playing);
  // A failed external start still clears `resumePending`, and the transport stays stopped.
  EXPECT_FALSE(player.resumePending);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
  EXPECT_TRUE(commandEnabled(doc, cmdExternalPlayer));
}

TEST_F(Transport, NothingStartsWithoutEventsEngineOrWhileSettingsAreOpen) {
  player.rtmidiReady = true;
  player.extSettingsOpen = true;
  player.resumePending = true;
  player.start(doc.song, 0);
  // With the settings open, start returns before changing anything, so the flag survives and no
  // hook is called.
  EXPECT_TRUE(player.resumePending);  // did nothing at all
  EXPECT_TRUE(hooks.calls.empty());

  player.extSettingsOpen = false;
  player.rtmidiReady = false;
  player.start(doc.song, 0);  // no engine: only the flag and the menu
  EXPECT_FALSE(player.resumePending);
  EXPECT_FALSE(player.playing);
  // Without an engine, start only clears the flag and reports one change of the enabled commands.
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"changed enabled"}));

  player.rtmidiReady = true;
  clearSong(doc.song);
  player.start(doc.song, 0);
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(engine.threadStarts, 0);
}

TEST_F(Transport, ThreadThatCannotBeCreatedLeavesTheTransportStopped) {
  player.rtmidiReady = true;
  engine.threadWorks = false;
  player.start(doc.song, 0);
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
}

TEST_F(Transport, EditDuringPlaybackResumesAtThePlayCursorsNewTick) {
  player.rtmidiReady = true;
  player.start(doc.song, 0);
  Event* cursor = doc.song.firstEvent->next();
  // Setting the cursor to the second event stands for an engine that has reached tick 96.
  player.playCursor = cursor;  // the engine got to tick 96
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(player.playing);
  EXPECT_TRUE(player.resumePending);
  cursor->tick = 150;  // a slide moved it
  // Moving the event to 150 between the bracket calls makes the restart, which is the second
  // thread start, begin at `tickToMs` of 150.
  afterEdit(doc);
  EXPECT_TRUE(player.playing);
  EXPECT_EQ(engine.threadStarts, 2);
  EXPECT_EQ(engine.lastStart, tickToMs(doc.song, 150));
}

// The player plays the song it is given, not the program's: two players with two songs play
// apart, and each tells only its own listeners.
TEST(Player, TwoPlayersPlayTheirOwnSongsAndTellTheirOwnListeners) {
  Song songs[2];
  SimulatedMidi sims[2];
  Player players[2];
  std::vector<std::string> heard[2];
  for (int i = 0; i < 2; ++i) {
    // A tempo meta event of 0x017700 microseconds per quarter, so one tick is one millisecond.
    addEvent(songs[i], 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51);  // a tick is a millisecond
    addEvent(songs[i], 20, 1, 0x90, {60 + i, 1});
    test::readySong(songs[i]);
    sims[i].addOutput("port");
    Player& player = players[i];
    ASSERT_EQ(player.startOutput(sims[i].outputs(), &sims[i].clock), "");
    player.setEngine(&player.systemEngine());
    player.addListener([&heard, i](const PlayerNotice& notice) {
      heard[i].push_back(notice.kind == PlayerNotice::State ? "state" : notice.text);
    });
  }
  // This listener is removed before anything plays, so it fails the test if it is ever called.
  int removed = players[1].addListener([](const PlayerNotice&) { FAIL() << "removed"; });
  players[1].removeListener(removed);
  for (int i = 0; i < 2; ++i) {
    players[i].start(songs[i], 0);
    players[i].waitForThread();
    EXPECT_TRUE(players[i].endReached);
    players[i].finishEnd();
  }
  for (int i = 0; i < 2; ++i) {
    std::vector<std::vector<uint8_t>> notes;
    for (const auto& sent : sims[i].sent())
      if (sent.bytes[0] == 0x90) notes.push_back(sent.bytes);
    EXPECT_EQ(notes, (std::vector<std::vector<uint8_t>>{{0x90, uint8_t(60 + i), 1}}));
    // Each player sends only its own note, 60 + i, and its listeners hear one state notice at the
    // start and one at the end.
    EXPECT_EQ(heard[i], (std::vector<std::string>{"state", "state"}));  // started, ended
    players[i].stopOutput();
    clearSong(songs[i]);
  }
}

}  // namespace
}  // namespace duzidu
