#include <gtest/gtest.h>

#include "app/commands.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "document/undoClipboard.h"
#include "model/eventBuffer.h"
#include "model/timing.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

class EditBracket : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t tick : {0u, 96u, 192u}) addEvent(currentSong, tick, 0, 0x90, {60, 100});
    retimeSong(currentSong);
    rebuildIndex(currentSong);
  }
  void startPlaying() {
    programPlayer().rtmidiReady = true;
    programPlayer().start(currentSong, 0);
    ASSERT_TRUE(programPlayer().playing);
  }
  GlobalStateGuard state;
  RecordingHooks& hooks = state.hooks;
};

TEST_F(EditBracket, SnapshotIsTakenBeforeTheChangeAndIndexRebuiltAfter) {
  startPlaying();
  hooks.clear();
  ASSERT_TRUE(acquireSong());
  ASSERT_TRUE(beforeEdit());
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_TRUE(programPlayer().resumePending);
  ASSERT_NE(undoStack[0], nullptr);
  EXPECT_EQ(eventBufferRecordCount(undoStack[0]), 3u);  // the state before the change

  removeEventKeepingCursor(currentSong, currentSong.firstEvent);
  addEvent(currentSong, 300, 0, 0x80, {60, 0});
  afterEdit();

  ASSERT_EQ(currentSong.eventIndex.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(currentSong.eventIndex[i]->index, i);
  }
  EXPECT_EQ(currentSong.eventIndex[2]->tick, 300u);
  EXPECT_FALSE(isSongBusy());
  EXPECT_TRUE(modified);
  EXPECT_EQ(hooks.lastTitle(), "VU DUVE Duzidu - [*] (Untitled)");
  // Playback resumed where it had stopped.
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().resumePending);

  // The view refreshes come in their fixed order after the release of the lock.
  int released = hooks.indexOf("control 5004 on");
  int list = hooks.indexOf("eventListChanged");
  int header = hooks.indexOf("refreshHeaderPanel");
  int control = hooks.indexOf("refreshControlLine");
  ASSERT_GE(released, 0);
  EXPECT_LT(released, list);
  EXPECT_LT(list, header);
  EXPECT_LT(header, control);
  EXPECT_EQ(hooks.calls.back(), "refreshControlLine");
}

TEST_F(EditBracket, LockRefreshesEnabledStatesInOrderAndRefusesASecondHolder) {
  ASSERT_TRUE(acquireSong());
  std::vector<std::string> expected = {
      "menu 300 off", "menu 361 on",  "control 5004 off", "updateEventMenu",
      "updateTrackMenu", "menu 306 off", "menu 304 off", "menu 358 off",
      "menu 359 off", "menu 360 off", "menu 350 off", "menu 352 off",
      "menu 362 off", "menu 305 off"};
  EXPECT_EQ(hooks.calls, expected);

  hooks.clear();
  EXPECT_FALSE(acquireSong());
  EXPECT_TRUE(hooks.calls.empty());

  releaseSong();
  EXPECT_TRUE(hooks.menuEnabled(cmdOpen));
  EXPECT_TRUE(hooks.controlEnabled(controlHeaderApply));
  EXPECT_TRUE(hooks.menuEnabled(cmdCopy));
  EXPECT_FALSE(hooks.menuEnabled(cmdUndo));   // no snapshot yet
  EXPECT_FALSE(hooks.menuEnabled(cmdPaste));  // no clipboard yet
}

TEST_F(EditBracket, EditMenuFollowsUndoClipboardAndEvents) {
  ASSERT_TRUE(copyToClipboard());
  ASSERT_TRUE(beforeEdit());
  afterEdit();
  EXPECT_TRUE(hooks.menuEnabled(cmdUndo));
  EXPECT_TRUE(hooks.menuEnabled(cmdPaste));
  EXPECT_TRUE(hooks.menuEnabled(cmdSlide));

  ASSERT_TRUE(beforeEdit());
  clearSong(currentSong);
  afterEdit();
  EXPECT_FALSE(hooks.menuEnabled(cmdSlide));
  EXPECT_TRUE(hooks.menuEnabled(cmdPaste));
  EXPECT_FALSE(hooks.menuEnabled(cmdSave));
  EXPECT_FALSE(hooks.menuEnabled(cmdSaveAs));
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
}

TEST_F(EditBracket, PlayIsEnabledAfterAnEditOnlyWithAnEngine) {
  ASSERT_TRUE(beforeEdit());
  afterEdit();
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  EXPECT_TRUE(hooks.menuEnabled(cmdSave));

  programPlayer().useExtPlayer = true;
  ASSERT_TRUE(beforeEdit());
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  afterEdit();
  EXPECT_TRUE(hooks.controlEnabled(controlPlay));
}

TEST_F(EditBracket, EditIsRefusedWholeWhenTheSnapshotCannotBeHad) {
  // A SysEx too large for the allowed block size.
  Event* big = newEvent(100000);
  big->tick = 200;
  big->track = 0;
  big->status = statusSysEx;
  big->metaType = 0;
  appendEvent(currentSong, big);
  rebuildIndex(currentSong);
  startPlaying();
  setEventBufferMemoryLimit(65536);

  ASSERT_TRUE(acquireSong());
  EXPECT_FALSE(beforeEdit());
  EXPECT_FALSE(isSongBusy());
  EXPECT_EQ(undoStack[0], nullptr);
  EXPECT_FALSE(modified);
  EXPECT_TRUE(programPlayer().playing);  // resumed as if nothing had been asked
  EXPECT_FALSE(programPlayer().resumePending);
  EXPECT_EQ(currentSong.eventCount, 4u);
}

TEST_F(EditBracket, LightBracketResumesWithoutMarkingModified) {
  startPlaying();
  hooks.clear();
  pausePlaybackForChange();
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_TRUE(programPlayer().resumePending);
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  resumePlaybackAfterChange();
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_FALSE(modified);
  EXPECT_EQ(undoStack[0], nullptr);
  EXPECT_LT(hooks.indexOf("control 3101 off"), hooks.indexOf("control 3100 off"));
  EXPECT_EQ(hooks.count("refreshTrackList"), 1);
  EXPECT_TRUE(hooks.controlEnabled(controlPlay));
}

}  // namespace
}  // namespace duzidu
