/*
 * Tests starting and stopping playback through a scripted engine that counts its calls and can be
 * told to fail. The fixture installs the engine and adds notes at ticks 0, 96 and 192. It then
 * retimes and indexes the song so that tick-to-millisecond lookups work. The tests follow the
 * playing and resumePending flags, and the stop control and external-player menu through the
 * recording hooks. They cover thread playback, the external player, refusals, failures, and an
 * edit during playback that restarts at the cursor's new tick.
 */
#include "playback/transport.h"

#include <gtest/gtest.h>

#include "app/commands.h"
#include "document/editBracket.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

struct ScriptedEngine : PlaybackEngine {
  bool externalWorks = true;
  bool threadWorks = true;
  int externalStarts = 0, externalStops = 0, threadStarts = 0;
  uint32_t lastStart = 0;
  // Records a tick, while startThread records milliseconds. So lastStart is compared with a tick
  // or with tickToMs, depending on which engine ran.
  bool startExternal(uint32_t tick) override {
    ++externalStarts;
    lastStart = tick;
    return externalWorks;
  }
  void stopExternal() override { ++externalStops; }
  bool startThread(uint32_t ms) override {
    ++threadStarts;
    lastStart = ms;
    return threadWorks;
  }
};

class Transport : public ::testing::Test {
 protected:
  void SetUp() override {
    setPlaybackEngine(&engine);
    for (uint32_t tick : {0u, 96u, 192u}) addEvent(doc.song, tick, 0, 0x90, {60, 1});
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  ScriptedEngine engine;
};

TEST_F(Transport, ThreadPlaybackRunsThroughItsStates) {
  rtmidiReady = true;
  resumePending = true;
  startPlayback(doc.song, 96);
  EXPECT_TRUE(playing);
  EXPECT_FALSE(resumePending);
  // Even when starting at tick 96, the play cursor is left on the first event of the song.
  EXPECT_EQ(playCursor.load(), doc.song.firstEvent);
  EXPECT_EQ(engine.lastStart, tickToMs(doc.song, 96));
  EXPECT_TRUE(hooks.controlEnabled(controlStop));
  EXPECT_FALSE(hooks.menuEnabled(cmdExternalPlayer));

  stopPlayback();
  EXPECT_FALSE(playing);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  EXPECT_TRUE(hooks.menuEnabled(cmdExternalPlayer));

  hooks.clear();
  stopPlayback();  // not playing: nothing
  EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(Transport, ExternalPlayerIsPreferredAndItsFailureLeavesTheTransportStopped) {
  rtmidiReady = true;
  useExtPlayer = true;
  startPlayback(doc.song, 192);
  EXPECT_EQ(engine.externalStarts, 1);
  EXPECT_EQ(engine.threadStarts, 0);
  EXPECT_EQ(engine.lastStart, 192u);
  EXPECT_TRUE(playing);
  stopPlayback();
  EXPECT_EQ(engine.externalStops, 1);

  engine.externalWorks = false;
  resumePending = true;
  hooks.clear();
  // When the external player fails, resumePending is still cleared, and the stop control stays off
  // while the external-player menu stays on.
  startPlayback(doc.song, 0);
  EXPECT_FALSE(playing);
  EXPECT_FALSE(resumePending);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
  EXPECT_TRUE(hooks.menuEnabled(cmdExternalPlayer));
}

TEST_F(Transport, NothingStartsWithoutEventsEngineOrWhileSettingsAreOpen) {
  rtmidiReady = true;
  extSettingsOpen = true;
  resumePending = true;
  startPlayback(doc.song, 0);
  EXPECT_TRUE(resumePending);  // did nothing at all
  EXPECT_TRUE(hooks.calls.empty());

  extSettingsOpen = false;
  rtmidiReady = false;
  startPlayback(doc.song, 0);  // no engine: only the flag and the menu
  EXPECT_FALSE(resumePending);
  EXPECT_FALSE(playing);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"menu 361 on"}));

  rtmidiReady = true;
  // An empty song starts nothing, even with an engine ready.
  clearSong(doc.song);
  startPlayback(doc.song, 0);
  EXPECT_FALSE(playing);
  EXPECT_EQ(engine.threadStarts, 0);
}

TEST_F(Transport, ThreadThatCannotBeCreatedLeavesTheTransportStopped) {
  rtmidiReady = true;
  engine.threadWorks = false;
  startPlayback(doc.song, 0);
  EXPECT_FALSE(playing);
  EXPECT_FALSE(hooks.controlEnabled(controlStop));
}

TEST_F(Transport, EditDuringPlaybackResumesAtThePlayCursorsNewTick) {
  rtmidiReady = true;
  startPlayback(doc.song, 0);
  Event* cursor = doc.song.firstEvent->next;
  playCursor = cursor;  // the engine got to tick 96
  ASSERT_TRUE(acquireSong(doc));
  // beforeEdit stops playback and marks it to resume. afterEdit then restarts the thread from the
  // cursor event's tick, now 150, so threadStarts counts both the first start and the restart.
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(playing);
  EXPECT_TRUE(resumePending);
  cursor->tick = 150;  // a slide moved it
  afterEdit(doc);
  EXPECT_TRUE(playing);
  EXPECT_EQ(engine.threadStarts, 2);
  EXPECT_EQ(engine.lastStart, tickToMs(doc.song, 150));
}

}  // namespace
}  // namespace duzidu
