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
    for (uint32_t tick : {0u, 96u, 192u, 480u}) addEvent(currentSong, tick, 1, 0x90, {60, 1});
    test::readySong(currentSong);
  }
  Event* event(uint32_t index) { return currentSong.eventIndex[index]; }

  GlobalStateGuard state;
  RecordingHooks& hooks = state.hooks;
  RecordingEngine engine;
};

TEST_F(ControlLine, TickWithFollowMovesTheCursorWithoutRestartingPlayback) {
  hooks.follow = true;
  controlLinePlay();
  programPlayer().playCursor = event(2);
  hooks.clear();
  controlLineTick();
  EXPECT_EQ(currentEvent, 2u);
  EXPECT_EQ(currentTick, 192u);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 1);
  EXPECT_FALSE(hooks.controlEnabled(controlGoTo));
  EXPECT_FALSE(hooks.controlEnabled(controlPlayPosition));
}

TEST_F(ControlLine, TickWithoutFollowShowsThePlayPositionUntilPlaybackStops) {
  controlLinePlay();
  programPlayer().playCursor = event(3);  // tick 480: bar 2, beat 2
  controlLineTick();
  EXPECT_EQ(currentEvent, 0u);
  EXPECT_TRUE(hooks.controlEnabled(controlGoTo));
  EXPECT_TRUE(hooks.controlEnabled(controlPlayPosition));
  EXPECT_EQ(hooks.calls.back(), "playPosition    2:02:0000");

  controlLineGoTo();  // moves the cursor, playback goes on
  EXPECT_EQ(currentEvent, 3u);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 1);

  controlLineStop();
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  controlLineTick();
  EXPECT_FALSE(hooks.controlEnabled(controlGoTo));
  EXPECT_FALSE(hooks.controlEnabled(controlPlayPosition));
}

TEST_F(ControlLine, TheTickAfterTheEndReturnsTheTransportToStopped) {
  controlLinePlay();
  EXPECT_FALSE(hooks.menuEnabled(cmdExternalPlayer));
  programPlayer().playing = false;  // what the thread does at the end
  programPlayer().endReached = true;
  controlLineTick();
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().endReached);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  EXPECT_TRUE(hooks.menuEnabled(cmdExternalPlayer));
}

TEST_F(ControlLine, AnEndNotYetNoticedDoesNotStopTheNextPlayback) {
  controlLinePlay();
  programPlayer().playing = false;
  programPlayer().endReached = true;
  controlLinePlay();  // pressed before the tick
  controlLineTick();
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_TRUE(hooks.controlEnabled(controlStop));
}

TEST_F(ControlLine, PlayWhilePlayingRestartsAtTheCurrentPosition) {
  goToEvent(1);
  controlLinePlay();
  programPlayer().playCursor = event(3);
  controlLinePlay();
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(currentSong, 96));
}

TEST_F(ControlLine, PlayNeedsEventsAndAnEngine) {
  programPlayer().rtmidiReady = false;
  controlLinePlay();
  EXPECT_FALSE(programPlayer().playing);
  programPlayer().rtmidiReady = true;
  clearSong(currentSong);
  programPlayer().resumePending = true;
  controlLinePlay();
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 0);
}

TEST_F(ControlLine, UndoDuringPlaybackResumesAtTheCurrentPosition) {
  ASSERT_TRUE(acquireSong());
  ASSERT_TRUE(beforeEdit());
  afterEdit();  // an edit to undo
  goToEvent(2);
  controlLinePlay();
  programPlayer().playCursor = event(3);
  dispatchCommand(cmdUndo);  // every event replaced: the play cursor is gone
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(currentSong, 192));
}

TEST_F(ControlLine, FollowAClickWhilePlayingRestartsThere) {
  hooks.follow = true;
  controlLinePlay();
  goToEvent(3);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(currentSong, 480));
  hooks.follow = false;
  goToEvent(1);
  EXPECT_EQ(engine.starts, 2);
}

TEST_F(ControlLine, TheExternalPlayersEndIsNoticedByTheSameTick) {
  programPlayer().useExtPlayer = true;
  controlLinePlay();  // the silent engine's player "starts"; no process is known
  ASSERT_TRUE(programPlayer().playing);
  controlLineTick();
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().endReached);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
}

}  // namespace
}  // namespace duzidu
