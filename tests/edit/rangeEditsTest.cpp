#include "app/commands.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "edit/rangeEdits.h"
#include "editFixture.h"
#include "playback/player.h"

namespace duzidu::test {
namespace {

using RangeEditsTest = EditTest;

// Track 0 holds notes at 100, 480, 700, 960 and 2000; track 1 one at 600 and one at 1200.
void buildSong() {
  note(100, 0, 60);
  note(480, 0, 61);
  note(600, 1, 70);
  note(700, 0, 62);
  note(960, 0, 63);
  note(1200, 1, 71);
  note(2000, 0, 64);
  ready();
}

TEST_F(RangeEditsTest, EachCommandOnAMarkedRange) {
  struct Case {
    const char* name;
    bool (*run)();
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"delete closes the gap", deleteRange,
       {"0 100 90 00 3C 64", "0 480 90 00 3F 64", "1 720 90 00 47 64", "0 1520 90 00 40 64"}},
      {"clear leaves the rest in place", clearRange,
       {"0 100 90 00 3C 64", "0 960 90 00 3F 64", "1 1200 90 00 47 64", "0 2000 90 00 40 64"}},
      {"slide moves the range itself too", slideRange,
       {"0 100 90 00 3C 64", "0 960 90 00 3D 64", "1 1080 90 00 46 64",
        "0 1180 90 00 3E 64", "0 1440 90 00 3F 64", "1 1680 90 00 47 64", "0 2480 90 00 40 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalStateGuard::resetAll();
    buildSong();
    markFrom = 480;
    markThru = 960;
    ASSERT_TRUE(c.run());
    EXPECT_EQ(events(), c.expected);
    EXPECT_EQ(markFrom, 480u);
    EXPECT_EQ(markThru, 960u);
    EXPECT_TRUE(indexIsCurrent());
    EXPECT_FALSE(isSongBusy());
    EXPECT_TRUE(modified);
  }
}

std::vector<uint32_t> trackEnds() {
  std::vector<uint32_t> ends;
  for (const TrackEntry& entry : currentSong.tracks) ends.push_back(entry.endTick);
  return ends;
}

// Fault: the rest after a track's last event stayed where it was when Delete or Slide moved the
// events around it, and Undo did not bring it back.
TEST_F(RangeEditsTest, TrackEndsMoveWithTheEventsAndComeBackWithUndo) {
  struct Case {
    const char* name;
    bool (*run)();
    std::vector<uint32_t> ends;
  };
  // Ends after the range, after the range on track 1, and inside it on track 2.
  const std::vector<uint32_t> before = {3000, 1300, 700};
  const Case cases[] = {
      {"delete closes the gap", deleteRange, {2520, 820, 480}},
      {"clear moves nothing", clearRange, before},
      {"slide moves the ends after its start", slideRange, {3480, 1780, 1180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlobalStateGuard::resetAll();
    buildSong();
    note(100, 2, 50);
    ready();
    for (size_t t = 0; t < 3; ++t) currentSong.tracks[t].endTick = before[t];
    markFrom = 480;
    markThru = 960;
    ASSERT_TRUE(c.run());
    EXPECT_EQ(trackEnds(), c.ends);
    ASSERT_TRUE(undo());
    EXPECT_EQ(trackEnds(), before);
  }
  // Only the tracks taking part move.
  GlobalStateGuard::resetAll();
  buildSong();
  for (size_t t = 0; t < 2; ++t) currentSong.tracks[t].endTick = before[t];
  selectTracks({1});
  markFrom = 480;
  markThru = 960;
  ASSERT_TRUE(slideRange());
  EXPECT_EQ(trackEnds(), (std::vector<uint32_t>{3000, 1780}));
  EXPECT_EQ(songEndTick(currentSong), 3000u);
}

TEST_F(RangeEditsTest, OnlySelectedTracksTakePart) {
  buildSong();
  selectTracks({1});
  markFrom = 480;
  markThru = 960;
  ASSERT_TRUE(deleteRange());
  EXPECT_EQ(events(), (std::vector<std::string>{"0 100 90 00 3C 64", "0 480 90 00 3D 64",
                                                "0 700 90 00 3E 64", "1 720 90 00 47 64",
                                                "0 960 90 00 3F 64", "0 2000 90 00 40 64"}));
}

TEST_F(RangeEditsTest, WithoutMarksTheWholeSongOfTheTakingPartTracks) {
  buildSong();
  selectTracks({1});
  ASSERT_TRUE(clearRange());
  EXPECT_EQ(currentSong.eventCount, 5u);
  for (const Event* e = currentSong.firstEvent; e; e = e->next) EXPECT_EQ(e->track, 0);

  GlobalStateGuard::resetAll();
  buildSong();
  selectTracks({1});
  ASSERT_TRUE(slideRange());  // by the tick of the song's last event
  EXPECT_EQ(events().back(), "1 3200 90 00 47 64");
  EXPECT_EQ(events()[2], "0 700 90 00 3E 64");
}

// Slide pushed ticks past 2^31, where the signed ordering put them at the start of the song.
TEST_F(RangeEditsTest, SlideStopsBelow2To31) {
  note(0, 0, 60);
  note(0x50000000, 0, 61);
  ready();
  ASSERT_TRUE(slideRange());  // by the last event's tick
  EXPECT_EQ(events(), (std::vector<std::string>{"0 1342177280 90 00 3C 64",
                                                "0 2147483647 90 00 3D 64"}));
}

TEST_F(RangeEditsTest, UndoBringsBackTheSongBeforeTheEdit) {
  buildSong();
  std::vector<std::string> before = events();
  markFrom = 480;
  markThru = 960;
  ASSERT_TRUE(deleteRange());
  ASSERT_TRUE(undo());
  EXPECT_EQ(events(), before);
}

TEST_F(RangeEditsTest, PlaybackResumesAtTheEventAfterARemovedCursor) {
  buildSong();
  Event* removed = currentSong.eventIndex[1];  // tick 480
  programPlayer().playCursor = removed;
  programPlayer().playing = true;
  markFrom = 480;
  markThru = 600;
  ASSERT_TRUE(clearRange());
  ASSERT_NE(programPlayer().playCursor.load(), nullptr);
  EXPECT_EQ(programPlayer().playCursor.load()->tick, 600u);
  EXPECT_EQ(programPlayer().playCursor.load()->track, 1);
}

TEST_F(RangeEditsTest, RefusedWithoutChangeWhenBusyOrEmpty) {
  for (bool (*run)() : {deleteRange, clearRange, slideRange}) {
    GlobalStateGuard::resetAll();
    EXPECT_FALSE(run());  // empty song
    EXPECT_FALSE(isSongBusy());
    EXPECT_EQ(undoStack[0], nullptr);

    buildSong();
    std::vector<std::string> before = events();
    ASSERT_TRUE(acquireSong());
    EXPECT_FALSE(run());
    EXPECT_EQ(events(), before);
    EXPECT_EQ(undoStack[0], nullptr);
    releaseSong();
  }
}

TEST_F(RangeEditsTest, NoSnapshotMemoryRefusesAndLeavesTheSongAlone) {
  buildSong();
  std::vector<std::string> before = events();
  setEventBufferMemoryLimit(64);
  EXPECT_FALSE(deleteRange());
  EXPECT_EQ(events(), before);
  EXPECT_FALSE(isSongBusy());
  EXPECT_FALSE(modified);
}

TEST_F(RangeEditsTest, MenuCommandsReachTheEditCommands) {
  const std::pair<int, DialogId> commands[] = {
      {cmdDelete, 0},
      {cmdClear, 0},
      {cmdSlide, 0},
      {cmdTranspose, dialogTranspose},
      {cmdVelocityScale, dialogVelocityScale},
      {cmdControllerChord, dialogControllerChord},
      {cmdPaste, dialogPaste},
  };
  for (const auto& [command, dialog] : commands) {
    SCOPED_TRACE(command);
    GlobalStateGuard::resetAll();
    buildSong();
    ASSERT_TRUE(copyToClipboard());
    dialogs.clear();
    dispatchCommand(command);
    EXPECT_EQ(dialogs, dialog ? std::vector<DialogId>{dialog} : std::vector<DialogId>{});
    // The chord has no active row by default and refuses after its dialog.
    EXPECT_EQ(undoStack[0] != nullptr, command != cmdControllerChord);
  }
}

}  // namespace
}  // namespace duzidu::test
