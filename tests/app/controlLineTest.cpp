/*
 * Drives the control line's transport (play, stop, go to, Follow and the periodic tick) on a
 * four-note song and checks the cursor, the player's flags and which transport controls are
 * enabled. The engine only counts start requests and keeps the millisecond of the last one, so a
 * restart shows as a second start and its position as lastStartMs. Tests set player fields by hand
 * where the playback thread would, then call controlLineTick so the control line takes them up.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/controlLine.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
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
  // One per startThread call, so a count above one tells a restart from playback going on.
  int starts = 0;
  // Compared with tickToMs of the tick playback should resume from.
  uint32_t lastStartMs = 0;
  bool startThread(const Song&, uint32_t ms) override {
    ++starts;
    lastStartMs = ms;
    // Reporting success keeps the player playing, since no thread exists to stop it.
    return true;
  }
  // No thread runs, so there is nothing to wait for.
  void waitForThread(Player&) override {}
};

class ControlLine : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.player().setEngine(&engine);
    // Set so Play is not refused for want of an output; PlayNeedsEventsAndAnEngine clears it to
    // see that refusal.
    doc.player().rtmidiReady = true;
    // Notes at ticks 0, 96, 192 and 480, so event(i) is the note at the i-th of those ticks.
    for (uint32_t tick : {0u, 96u, 192u, 480u}) addEvent(doc.song, tick, 1, 0x90, {60, 1});
    test::readySong(doc.song);
  }
  // eventIndex maps an event index to its Event, used to place the play cursor as the thread
  // would.
  Event* event(uint32_t index) { return doc.song.eventIndex[index]; }

  GlobalStateGuard state;

  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  RecordingEngine engine;
};

TEST_F(ControlLine, TickWithFollowMovesTheCursorWithoutRestartingPlayback) {
  doc.follow = true;
  controlLinePlay(doc);
  // With Follow the tick copies the play cursor into currentEvent and currentTick.
  doc.player().playCursor = event(2);
  hooks.clear();
  controlLineTick(doc);
  EXPECT_EQ(doc.currentEvent, 2u);
  EXPECT_EQ(doc.currentTick, 192u);
  EXPECT_TRUE(doc.player().playing);
  EXPECT_EQ(engine.starts, 1);
  // Under Follow the cursor already is the play position, so Go To and the play position field
  // stay off.
  EXPECT_FALSE(transportEnabled(doc, controlGoTo));
  EXPECT_FALSE(transportEnabled(doc, controlPlayPosition));
}

TEST_F(ControlLine, TickWithoutFollowShowsThePlayPositionUntilPlaybackStops) {
  controlLinePlay(doc);
  doc.player().playCursor = event(3);  // tick 480: bar 2, beat 2
  controlLineTick(doc);
  // Without Follow the cursor stays on event 0 while the play position field shows tick 480.
  EXPECT_EQ(doc.currentEvent, 0u);
  EXPECT_TRUE(transportEnabled(doc, controlGoTo));
  EXPECT_TRUE(transportEnabled(doc, controlPlayPosition));
  EXPECT_EQ(playPositionText(doc), "   2:02:0000");

  controlLineGoTo(doc);  // moves the cursor, playback goes on
  EXPECT_EQ(doc.currentEvent, 3u);
  EXPECT_TRUE(doc.player().playing);
  EXPECT_EQ(engine.starts, 1);

  controlLineStop(doc);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
  controlLineTick(doc);
  EXPECT_FALSE(transportEnabled(doc, controlGoTo));
  EXPECT_FALSE(transportEnabled(doc, controlPlayPosition));
}

TEST_F(ControlLine, TheCountInShowsInThePlayPositionFieldFollowOrNot) {
  doc.follow = true;
  doc.player().metronome = {MetronomeMode::CountInOnly, 1};
  controlLinePlay(doc);
  doc.player().countInBeat = 3;  // as the thread sets it with the third click
  controlLineTick(doc);
  EXPECT_TRUE(transportEnabled(doc, controlPlayPosition));
  EXPECT_EQ(playPositionText(doc), "Count-in 1.3");
  doc.player().countInBeat = 0;  // the song plays
  controlLineTick(doc);
  EXPECT_FALSE(transportEnabled(doc, controlPlayPosition));
  // The count-in bar of this playback reads four beats, the song's 4/4 bar.
  EXPECT_EQ(doc.player().countInBarBeats(), 4u);

  // A click with Follow restarts playback there at once, without counting in again.
  goToEvent(doc, 2);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(doc.player().countInBarBeats(), 0u);
}

TEST_F(ControlLine, TheTickAfterTheEndReturnsTheTransportToStopped) {
  controlLinePlay(doc);
  EXPECT_FALSE(commandEnabled(doc, cmdExternalPlayer));
  // Playing false with endReached set is the thread's end; the tick clears both and enables the
  // external player again.
  doc.player().playing = false;  // what the thread does at the end
  doc.player().endReached = true;
  controlLineTick(doc);
  EXPECT_FALSE(doc.player().playing);
  EXPECT_FALSE(doc.player().endReached);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
  EXPECT_TRUE(commandEnabled(doc, cmdExternalPlayer));
}

TEST_F(ControlLine, AnEndNotYetNoticedDoesNotStopTheNextPlayback) {
  controlLinePlay(doc);
  doc.player().playing = false;
  doc.player().endReached = true;
  // Play comes before the tick, so that tick must not take the old endReached as the end of this
  // playback.
  controlLinePlay(doc);  // pressed before the tick
  controlLineTick(doc);
  EXPECT_TRUE(doc.player().playing);
  EXPECT_TRUE(transportEnabled(doc, controlStop));
}

TEST_F(ControlLine, PlayWhilePlayingRestartsAtTheCurrentPosition) {
  goToEvent(doc, 1);
  controlLinePlay(doc);
  doc.player().playCursor = event(3);
  controlLinePlay(doc);
  EXPECT_EQ(engine.starts, 2);
  // The restart starts at the cursor's tick 96 from event 1, not at the play cursor on event 3.
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 96));
}

TEST_F(ControlLine, PlayNeedsEventsAndAnEngine) {
  doc.player().rtmidiReady = false;
  controlLinePlay(doc);
  EXPECT_FALSE(doc.player().playing);
  doc.player().rtmidiReady = true;
  clearSong(doc.song);
  // Even a pending resume starts nothing on an empty song.
  doc.player().resumePending = true;
  controlLinePlay(doc);
  EXPECT_FALSE(doc.player().playing);
  EXPECT_EQ(engine.starts, 0);
}

TEST_F(ControlLine, UndoDuringPlaybackResumesAtTheCurrentPosition) {
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);  // an edit to undo
  goToEvent(doc, 2);
  controlLinePlay(doc);
  doc.player().playCursor = event(3);
  dispatchCommand(doc, cmdUndo);  // every event replaced: the play cursor is gone
  EXPECT_TRUE(doc.player().playing);
  EXPECT_EQ(engine.starts, 2);
  // The restart takes the cursor's tick 192, since undo replaced the event the play cursor pointed
  // at.
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 192));
}

TEST_F(ControlLine, FollowAClickWhilePlayingRestartsThere) {
  doc.follow = true;
  controlLinePlay(doc);
  goToEvent(doc, 3);
  EXPECT_TRUE(doc.player().playing);
  EXPECT_EQ(engine.starts, 2);
  EXPECT_EQ(engine.lastStartMs, tickToMs(doc.song, 480));
  doc.follow = false;
  // Without Follow a click only moves the cursor.
  goToEvent(doc, 1);
  EXPECT_EQ(engine.starts, 2);
}

TEST_F(ControlLine, TheExternalPlayersEndIsNoticedByTheSameTick) {
  doc.player().useExtPlayer = true;
  // With no external process known, the first tick already sees the player as ended.
  controlLinePlay(doc);  // the silent engine's player "starts"; no process is known
  ASSERT_TRUE(doc.player().playing);
  controlLineTick(doc);
  EXPECT_FALSE(doc.player().playing);
  EXPECT_FALSE(doc.player().endReached);
  EXPECT_FALSE(transportEnabled(doc, controlStop));
}

}  // namespace
}  // namespace duzidu
