#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/controlLine.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

// Starts nothing real: the thread "runs" until the test says otherwise.
struct RecordingEngine : PlaybackEngine {
  int starts = 0;
  uint32_t lastStartMs = 0;
  bool startThread(const Song&, uint32_t ms) override {
    ++starts;
    lastStartMs = ms;
    return true;
  }
  void waitForThread(Player&) override {}
};

class ControlLine : public ::testing::Test {
 protected:
  void SetUp() override {
    programPlayer().setEngine(&engine);
    programPlayer().rtmidiReady = true;
    for (uint32_t tick : {0u, 96u, 192u, 480u}) addEvent(doc.song, tick, 1, 0x90, {60, 1});
    test::readySong(doc.song);
  }
  Event* event(uint32_t index) { return doc.song.eventIndex[index]; }

  GlobalStateGuard state;

  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  RecordingEngine engine;
};

TEST_F(ControlLine, TickWithFollowMovesTheCursorWithoutRestartingPlayback) {
  doc.follow = true;
  controlLinePlay(doc);
  programPlayer().playCursor = event(2);
  hooks.clear();
  controlLineTick(doc);
  EXPECT_EQ(doc.currentEvent, 2u);
  EXPECT_EQ(doc.currentTick, 192u);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 1);
  EXPECT_FALSE(hooks.controlEnabled(controlGoTo));
  EXPECT_FALSE(hooks.controlEnabled(controlPlayPosition));
}

TEST_F(ControlLine, TickWithoutFollowShowsThePlayPositionUntilPlaybackStops) {
  controlLinePlay(doc);
  programPlayer().playCursor = event(3);  // tick 480: bar 2, beat 2
  controlLineTick(doc);
  EXPECT_EQ(doc.currentEvent, 0u);
  EXPECT_TRUE(hooks.controlEnabled(controlGoTo));
  EXPECT_TRUE(hooks.controlEnabled(controlPlayPosition));
  EXPECT_EQ(hooks.calls.back(), "playPosition    2:02:0000");

  controlLineGoTo(doc);  // moves the cursor, playback goes on
  EXPECT_EQ(doc.currentEvent, 3u);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 1);

  controlLineStop();
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  controlLineTick(doc);
  EXPECT_FALSE(hooks.controlEnabled(controlGoTo));
  EXPECT_FALSE(hooks.controlEnabled(controlPlayPosition));
}

TEST_F(ControlLine, TheCountInShowsInThePlayPositionFieldFollowOrNot) {
  doc.follow = true;
  programPlayer().metronome = {MetronomeMode::CountInOnly, 1};
  controlLinePlay(doc);
  programPlayer().countInBeat = 3;  // as the thread sets it with the third click
  controlLineTick(doc);
  EXPECT_TRUE(hooks.controlEnabled(controlPlayPosition));
  EXPECT_EQ(hooks.calls.back(), "playPosition Count-in 1.3");
  programPlayer().countInBeat = 0;  // the song plays
  controlLineTick(doc);
  EXPECT_FALSE(hooks.controlEnabled(controlPlayPosition));
  EXPECT_EQ(programPlayer().countInBarBeats(), 4u);

  // A click with Follow restarts playback there at once, without counting in again.
  goToEvent(doc, 2);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(programPlayer().countInBarBeats(), 0u);
}

TEST_F(ControlLine, TheTickAfterTheEndReturnsTheTransportToStopped) {
  controlLinePlay(doc);
  EXPECT_FALSE(hooks.menuEnabled(cmdExternalPlayer));
  programPlayer().playing = false;  // what the thread does at the end
  programPlayer().endReached = true;
  controlLineTick(doc);
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().endReached);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  EXPECT_TRUE(hooks.menuEnabled(cmdExternalPlayer));
}

TEST_F(ControlLine, AnEndNotYetNoticedDoesNotStopTheNextPlayback) {
  controlLinePlay(doc);
  programPlayer().playing = false;
  programPlayer().endReached = true;
  controlLinePlay(doc);  // pressed before the tick
  controlLineTick(doc);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_TRUE(hooks.controlEnabled(controlStop));
}

TEST_F(ControlLine, PlayWhilePlayingRestartsAtTheCurrentPosition) {
  goToEvent(doc, 1);
  controlLinePlay(doc);
  programPlayer().playCursor = event(3);
  controlLinePlay(doc);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 96));
}

TEST_F(ControlLine, PlayNeedsEventsAndAnEngine) {
  programPlayer().rtmidiReady = false;
  controlLinePlay(doc);
  EXPECT_FALSE(programPlayer().playing);
  programPlayer().rtmidiReady = true;
  clearSong(doc.song);
  programPlayer().resumePending = true;
  controlLinePlay(doc);
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 0);
}

TEST_F(ControlLine, UndoDuringPlaybackResumesAtTheCurrentPosition) {
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);  // an edit to undo
  goToEvent(doc, 2);
  controlLinePlay(doc);
  programPlayer().playCursor = event(3);
  dispatchCommand(doc, cmdUndo);  // every event replaced: the play cursor is gone
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 192));
}

TEST_F(ControlLine, FollowAClickWhilePlayingRestartsThere) {
  doc.follow = true;
  controlLinePlay(doc);
  goToEvent(doc, 3);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 480));
  doc.follow = false;
  goToEvent(doc, 1);
  EXPECT_EQ(engine.starts, 2);
}

TEST_F(ControlLine, TheExternalPlayersEndIsNoticedByTheSameTick) {
  programPlayer().useExtPlayer = true;
  controlLinePlay(doc);  // the silent engine's player "starts"; no process is known
  ASSERT_TRUE(programPlayer().playing);
  controlLineTick(doc);
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().endReached);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
}

}  // namespace
}  // namespace duzidu
