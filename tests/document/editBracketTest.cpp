/*
 * Tests the edit bracket around a song change. acquireSong takes the song's lock, beforeEdit
 * pauses playback and records an undo snapshot, the change is made, and afterEdit rebuilds the
 * index, marks the document modified, resumes playback and sends one notification. They also check
 * which commands and transport controls are enabled by the lock, the history, the clipboard and
 * the song's contents, and that a refused snapshot leaves the document as it was.
 */
#include <gtest/gtest.h>

#include "app/commands.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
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
    doc.player().rtmidiReady = true;
    doc.player().start(doc.song, 0);
    ASSERT_TRUE(doc.player().playing);
  }
  // The guard is declared before the two references so it is constructed first; members are
  // initialized in declaration order, so doc and hooks bind to members that already exist.
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
};

TEST_F(EditBracket, SnapshotIsTakenBeforeTheChangeAndIndexRebuiltAfter) {
  startPlaying();
  hooks.clear();
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(doc.player().playing);
  EXPECT_TRUE(doc.player().resumePending);
  ASSERT_TRUE(canUndo(doc));
  // The state before the change.
  EXPECT_EQ(eventBufferRecordCount(doc.history.undoSteps.front().events()), 3u);

  // Removing the first note and appending a note-off at tick 300 keeps the count at three, so the
  // rebuilt index must hold positions 0, 1 and 2 with the new event last.
  removeEventKeepingCursor(doc, doc.song.firstEvent);
  addEvent(doc.song, 300, 0, 0x80, {60, 0});
  afterEdit(doc);

  ASSERT_EQ(doc.song.eventIndex.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(doc.song.eventIndex[i]->index, i);
  }
  EXPECT_EQ(doc.song.eventIndex[2]->tick, 300u);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] (Untitled)");
  // Playback resumed where it had stopped.
  EXPECT_TRUE(doc.player().playing);
  EXPECT_FALSE(doc.player().resumePending);

  // One notification carries the whole edit to the views, the lock released by then.
  EXPECT_TRUE(headerApplyEnabled(doc));
  // hooks.clear() dropped the calls from startPlaying, so this counts only the bracket: one
  // combined notification, and it must be the last call.
  EXPECT_EQ(hooks.count("changed song position enabled file"), 1);
  EXPECT_EQ(hooks.calls.back(), "changed song position enabled file");
}

TEST_F(EditBracket, LockDisablesTheDocumentsCommandsAndRefusesASecondHolder) {
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"changed enabled"});
  for (int command : documentCommands) {
    // Save and Save As need only events, External player a stopped transport.
    const bool followsLock =
        command != cmdSave && command != cmdSaveAs && command != cmdExternalPlayer;
    EXPECT_EQ(commandEnabled(doc, command), !followsLock) << command;
  }
  EXPECT_FALSE(headerApplyEnabled(doc));

  hooks.clear();
  // A second acquire on a held song fails and, unlike the first, sends no notification.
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
  // Clearing the song inside the bracket leaves no events, which turns off Slide, Save, Save As
  // and Play; Paste stays on because the clipboard copied at the start is still held.
  clearSong(doc.song);
  afterEdit(doc);
  EXPECT_FALSE(commandEnabled(doc, cmdSlide));
  EXPECT_TRUE(commandEnabled(doc, cmdPaste));
  EXPECT_FALSE(commandEnabled(doc, cmdSave));
  EXPECT_FALSE(commandEnabled(doc, cmdSaveAs));
  EXPECT_FALSE(transportEnabled(doc, controlPlay));
}

TEST_F(EditBracket, PlayIsEnabledAfterAnEditOnlyWithAnEngine) {
  // This test never sets rtmidiReady or useExtPlayer, so there is no engine and Play stays off
  // although the song has events.
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);
  EXPECT_FALSE(transportEnabled(doc, controlPlay));
  EXPECT_TRUE(commandEnabled(doc, cmdSave));

  doc.player().useExtPlayer = true;
  // While the bracket is open the song is held, so Play stays off until afterEdit, even with the
  // external player chosen.
  ASSERT_TRUE(beforeEdit(doc));
  EXPECT_FALSE(transportEnabled(doc, controlPlay));
  afterEdit(doc);
  EXPECT_TRUE(transportEnabled(doc, controlPlay));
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
  // The limit is set only after the SysEx exists and playback has begun, so the snapshot copy in
  // beforeEdit is what runs into it: 100000 bytes against a limit of 65536.
  setEventBufferMemoryLimit(65536);

  ASSERT_TRUE(acquireSong(doc));
  // The refusal comes after acquireSong succeeded; the checks below show beforeEdit itself gave
  // the lock back and resumed playback.
  EXPECT_FALSE(beforeEdit(doc));
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(doc.modified);
  EXPECT_TRUE(doc.player().playing);  // resumed as if nothing had been asked
  EXPECT_FALSE(doc.player().resumePending);
  EXPECT_EQ(doc.song.eventCount, 4u);
}

TEST_F(EditBracket, LightBracketResumesWithoutMarkingModified) {
  startPlaying();
  hooks.clear();
  // This pair brackets a change without a snapshot: nothing becomes modified or undoable, and the
  // views get a single trackList notification.
  pausePlaybackForChange(doc);
  EXPECT_FALSE(doc.player().playing);
  EXPECT_TRUE(doc.player().resumePending);
  resumePlaybackAfterChange(doc);
  EXPECT_TRUE(doc.player().playing);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_EQ(hooks.count("changed trackList"), 1);
  EXPECT_TRUE(transportEnabled(doc, controlPlay));
}

}  // namespace
}  // namespace duzidu
