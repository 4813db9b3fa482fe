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
    for (uint32_t tick : {0u, 96u, 192u}) addEvent(doc.song, tick, 0, 0x90, {60, 100});
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  void startPlaying() {
    programPlayer().rtmidiReady = true;
    programPlayer().start(doc.song, 0);
    ASSERT_TRUE(programPlayer().playing);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
};

TEST_F(EditBracket, SnapshotIsTakenBeforeTheChangeAndIndexRebuiltAfter) {
  startPlaying();
  hooks.clear();
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_TRUE(programPlayer().resumePending);
  ASSERT_TRUE(canUndo(doc));
  EXPECT_EQ(eventBufferRecordCount(doc.history.undoSteps.front().events()), 3u);  // the state before the change

  removeEventKeepingCursor(doc.song, doc.song.firstEvent);
  addEvent(doc.song, 300, 0, 0x80, {60, 0});
  afterEdit(doc);

  ASSERT_EQ(doc.song.eventIndex.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.song.eventIndex[i]->index, i);
  }
  EXPECT_EQ(doc.song.eventIndex[2]->tick, 300u);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(hooks.lastTitle(), "VU DUVE Duzidu - [*] (Untitled)");
  // Playback resumed where it had stopped.
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_FALSE(programPlayer().resumePending);

  // One notification carries the whole edit to the views, the lock released by then.
  EXPECT_TRUE(headerApplyEnabled(doc));
  EXPECT_EQ(hooks.count("changed song position enabled"), 1);
  EXPECT_EQ(hooks.calls.back(), "changed song position enabled");
}

TEST_F(EditBracket, LockDisablesTheDocumentsCommandsAndRefusesASecondHolder) {
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"menu 361 on", "changed enabled"}));
  for (int command : documentCommands) EXPECT_FALSE(commandEnabled(doc, command)) << command;
  EXPECT_FALSE(headerApplyEnabled(doc));

  hooks.clear();
  EXPECT_FALSE(acquireSong(doc));
  EXPECT_TRUE(hooks.calls.empty());

  releaseSong(doc);
  EXPECT_TRUE(commandEnabled(doc, cmdOpen));
  EXPECT_TRUE(headerApplyEnabled(doc));
  EXPECT_TRUE(commandEnabled(doc, cmdCopy));
  EXPECT_FALSE(commandEnabled(doc, cmdUndo));   // no snapshot yet
  EXPECT_FALSE(commandEnabled(doc, cmdPaste));  // no clipboard yet
}

TEST_F(EditBracket, EditMenuFollowsUndoClipboardAndEvents) {
  ASSERT_TRUE(copyToClipboard(doc));
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);
  EXPECT_TRUE(commandEnabled(doc, cmdUndo));
  EXPECT_TRUE(commandEnabled(doc, cmdPaste));
  EXPECT_TRUE(commandEnabled(doc, cmdSlide));

  ASSERT_TRUE(beforeEdit(doc));
  clearSong(doc.song);
  afterEdit(doc);
  EXPECT_FALSE(commandEnabled(doc, cmdSlide));
  EXPECT_TRUE(commandEnabled(doc, cmdPaste));
  EXPECT_FALSE(hooks.menuEnabled(cmdSave));
  EXPECT_FALSE(hooks.menuEnabled(cmdSaveAs));
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
}

TEST_F(EditBracket, PlayIsEnabledAfterAnEditOnlyWithAnEngine) {
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  EXPECT_TRUE(hooks.menuEnabled(cmdSave));

  programPlayer().useExtPlayer = true;
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  afterEdit(doc);
  EXPECT_TRUE(hooks.controlEnabled(controlPlay));
}

TEST_F(EditBracket, EditIsRefusedWholeWhenTheSnapshotCannotBeHad) {
  // A SysEx too large for the allowed block size.
  Event* big = newEvent(100000);
  big->tick = 200;
  big->track = 0;
  big->status = statusSysEx;
  big->metaType = 0;
  appendEvent(doc.song, big);
  rebuildIndex(doc.song);
  startPlaying();
  setEventBufferMemoryLimit(65536);

  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(beforeEdit(doc));
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(doc.modified);
  EXPECT_TRUE(programPlayer().playing);  // resumed as if nothing had been asked
  EXPECT_FALSE(programPlayer().resumePending);
  EXPECT_EQ(doc.song.eventCount, 4u);
}

TEST_F(EditBracket, LightBracketResumesWithoutMarkingModified) {
  startPlaying();
  hooks.clear();
  pausePlaybackForChange(doc);
  EXPECT_FALSE(programPlayer().playing);
  EXPECT_TRUE(programPlayer().resumePending);
  EXPECT_FALSE(hooks.controlEnabled(controlPlay));
  resumePlaybackAfterChange(doc);
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_LT(hooks.indexOf("control 3101 off"), hooks.indexOf("control 3100 off"));
  EXPECT_EQ(hooks.count("changed trackList"), 1);
  EXPECT_TRUE(hooks.controlEnabled(controlPlay));
}

}  // namespace
}  // namespace duzidu
