#include "document/document.h"

#include <gtest/gtest.h>

#include "document/appState.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

// One note per track at each tick.
void notes(Document& doc, std::initializer_list<uint32_t> ticks, int tracks, int key) {
  for (int track = 0; track < tracks; ++track)
    for (uint32_t tick : ticks) addEvent(doc.song, tick, track, 0x90, {key, 1});
  test::readySong(doc.song);
}

// Two songs open at once, each in its own document with its own window's hooks: nothing one
// does reaches the other, but for the one clipboard they share.
class TwoDocuments : public ::testing::Test {
 protected:
  TwoDocuments() {
    first.setHooks(&firstHooks);
    second.setHooks(&secondHooks);
    notes(first, {0, 480, 960}, 2, 60);
    notes(second, {0, 240}, 1, 70);
  }

  GlobalStateGuard program;
  RecordingHooks firstHooks, secondHooks;
  SongPlayer shared;  // before the documents, which may play on it
  Document first, second;
};

TEST_F(TwoDocuments, PositionMarksAndUndoBelongToEachSong) {
  goToTick(first, 480);
  first.markFrom = 480;
  first.markThru = 961;
  const std::vector<std::string> secondBefore = describeEvents(second.song);

  ASSERT_TRUE(deleteRange(first, markedRange(first)).isDone());
  EXPECT_EQ(describeEvents(first.song), (std::vector<std::string>{"0 0 90 00 3C 01",
                                                                  "1 0 90 00 3C 01"}));
  EXPECT_TRUE(first.modified);
  ASSERT_TRUE(canUndo(first));
  // The other song, its position, marks, undo and title are as they were.
  EXPECT_EQ(describeEvents(second.song), secondBefore);
  EXPECT_EQ(second.currentTick, 0u);
  EXPECT_EQ(second.markFrom, 0u);
  EXPECT_EQ(second.markThru, 0u);
  EXPECT_FALSE(canUndo(second));
  EXPECT_FALSE(second.modified);
  EXPECT_EQ(secondHooks.changed, 0u);
  EXPECT_FALSE(undo(second));

  // A position beyond the shortened song went back to its last event.
  EXPECT_EQ(first.currentTick, 0u);
  goToTick(second, 240);
  EXPECT_EQ(first.currentTick, 0u);
  ASSERT_TRUE(undo(first));
  EXPECT_EQ(first.song.eventCount, 6u);
  EXPECT_EQ(second.currentTick, 240u);
}

// The silent engine runs the transport through its states without a thread.
TEST_F(TwoDocuments, OnePlayerPlaysOneSongAtATime) {
  first.setPlayer(&shared);
  second.setPlayer(&shared);
  Player& player = shared.player;
  player.rtmidiReady = true;
  startPlayback(first, 0);
  EXPECT_TRUE(songPlaying(first));
  EXPECT_TRUE(transportEnabled(first, controlStop));
  EXPECT_FALSE(transportEnabled(second, controlStop));
  EXPECT_TRUE(transportEnabled(second, controlPlay));

  // The other song's edit and Stop leave this one playing.
  second.markFrom = 0;
  second.markThru = 1;
  ASSERT_TRUE(deleteRange(second, markedRange(second)).isDone());
  stopPlayback(second);
  EXPECT_TRUE(songPlaying(first));
  EXPECT_FALSE(player.resumePending);

  // Play in the other stops this one first.
  startPlayback(second, 0);
  EXPECT_FALSE(songPlaying(first));
  EXPECT_TRUE(songPlaying(second));
  ASSERT_TRUE(deleteRange(first, markedRange(first)).isDone());
  EXPECT_TRUE(songPlaying(second));

  // A document that goes while its song plays takes the playback with it.
  {
    Document third;
    third.setPlayer(&shared);
    notes(third, {0}, 1, 50);
    startPlayback(third, 0);
    EXPECT_FALSE(songPlaying(second));
    EXPECT_TRUE(player.playing);
  }
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(shared.owner, nullptr);
}

TEST_F(TwoDocuments, CopyInOnePastesInTheOther) {
  first.markFrom = 480;
  first.markThru = 481;
  ASSERT_TRUE(copyToClipboard(first));
  goToTick(second, 240);
  ASSERT_TRUE(paste(second, PasteDestination::OwnTracks, pasteBlend).isDone());
  EXPECT_EQ(describeEvents(second.song),
            (std::vector<std::string>{"0 0 90 00 46 01", "0 240 90 00 46 01", "0 240 90 00 3C 01",
                                      "1 240 90 00 3C 01"}));
  EXPECT_EQ(first.song.eventCount, 6u);
  EXPECT_FALSE(canUndo(first));
  // Undo in the song pasted into takes the paste back there alone; the clipboard stays.
  ASSERT_TRUE(undo(second));
  EXPECT_EQ(second.song.eventCount, 2u);
  EXPECT_NE(clipboard(), nullptr);
}

}  // namespace
}  // namespace duzidu
