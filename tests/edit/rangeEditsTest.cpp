/*
 * Runs Delete, Clear and Slide on a small fixed song and checks the resulting event lines (track,
 * tick, status and data bytes in hex), the track end ticks, undo, the playback cursor and
 * refusals. Tests that reuse the fixture call guard.reset() before buildSong. The expected lines
 * show that ranges are half-open: an event at the range's start takes part, and one at its end
 * counts as after it. Refusals must leave the events, the undo history and the busy state
 * untouched.
 */
#include <functional>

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
void buildSong(Document& doc) {
  note(doc, 100, 0, 60);
  note(doc, 480, 0, 61);
  note(doc, 600, 1, 70);
  note(doc, 700, 0, 62);
  note(doc, 960, 0, 63);
  note(doc, 1200, 1, 71);
  note(doc, 2000, 0, 64);
  ready(doc);
}

// The commands as the menu runs them: Slide by the range's length.
using RangeEdit = EditResult (*)(Document&, const Range&);
// For bars480to960, rangeLength gives 480, so the note at 480 lands at 960. For a range without
// marks, it is the tick of the song's last event.
EditResult slideByLength(Document& doc, const Range& range) {
  return slideRange(doc, range, rangeLength(doc.song, range));
}

// Empty track lists let every track take part. The range 480..960 covers the notes at 480, 600 and
// 700, but not the one at 960.
const Range bars480to960{480, 960, {}, {}};

TEST_F(RangeEditsTest, EachCommandOnARange) {
  struct Case {
    const char* name;
    std::function<EditResult(Document&)> run;
    std::vector<std::string> expected;
  };
  // Delete drops the notes at 480, 600 and 700 and pulls later events back by 480 (960 to 480,
  // 1200 to 720, 2000 to 1520). Clear drops the same three, and slideRange by 5 shifts everything
  // from 480 on.
  const Case cases[] = {
      {"delete closes the gap", [](Document& d) { return deleteRange(d, bars480to960); },
       {"0 100 90 00 3C 64", "0 480 90 00 3F 64", "1 720 90 00 47 64", "0 1520 90 00 40 64"}},
      {"clear leaves the rest in place", [](Document& d) { return clearRange(d, bars480to960); },
       {"0 100 90 00 3C 64", "0 960 90 00 3F 64", "1 1200 90 00 47 64", "0 2000 90 00 40 64"}},
      {"slide by the range's length moves the range itself too",
       [](Document& d) { return slideByLength(d, bars480to960); },
       {"0 100 90 00 3C 64", "0 960 90 00 3D 64", "1 1080 90 00 46 64",
        "0 1180 90 00 3E 64", "0 1440 90 00 3F 64", "1 1680 90 00 47 64", "0 2480 90 00 40 64"}},
      {"slide by its own amount", [](Document& d) { return slideRange(d, bars480to960, 5); },
       {"0 100 90 00 3C 64", "0 485 90 00 3D 64", "1 605 90 00 46 64", "0 705 90 00 3E 64",
        "0 965 90 00 3F 64", "1 1205 90 00 47 64", "0 2005 90 00 40 64"}},
      {"delete of the whole song's selected tracks",
       [](Document& d) { return deleteRange(d, Range{0, 0, {false, true}, {}}); },
       {"0 100 90 00 3C 64", "0 480 90 00 3D 64", "0 700 90 00 3E 64", "0 960 90 00 3F 64",
        "0 2000 90 00 40 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guard.reset();
    buildSong(doc);
    doc.markFrom = 10;  // the commands take their range as given, and leave the marks
    doc.markThru = 20;
    ASSERT_TRUE(c.run(doc).isDone());
    EXPECT_EQ(events(doc), c.expected);
    EXPECT_EQ(doc.markFrom, 10u);
    EXPECT_EQ(doc.markThru, 20u);
    EXPECT_TRUE(indexIsCurrent(doc));
    EXPECT_FALSE(isSongBusy(doc));
    EXPECT_TRUE(doc.modified);
  }
}

std::vector<uint32_t> trackEnds(Document& doc) {
  std::vector<uint32_t> ends;
  for (const TrackEntry& entry : doc.song.tracks) ends.push_back(entry.endTick);
  return ends;
}

// Fault: the rest after a track's last event stayed where it was when Delete or Slide moved the
// events around it, and Undo did not bring it back.
TEST_F(RangeEditsTest, TrackEndsMoveWithTheEventsAndComeBackWithUndo) {
  struct Case {
    const char* name;
    RangeEdit run;
    std::vector<uint32_t> ends;
  };
  // Ends after the range, after the range on track 1, and inside it on track 2.
  const std::vector<uint32_t> before = {3000, 1300, 700};
  // Delete takes 480 off each end past the range (3000 to 2520, 1300 to 820) and sets an end
  // inside the range to its start (700 to 480). Slide adds 480 to every end from 480 on.
  const Case cases[] = {
      {"delete closes the gap", deleteRange, {2520, 820, 480}},
      {"clear moves nothing", clearRange, before},
      {"slide moves the ends after its start", slideByLength, {3480, 1780, 1180}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guard.reset();
    buildSong(doc);
    // Track 2's only note lies before the range, so its end tick alone shows what the edit did.
    note(doc, 100, 2, 50);
    ready(doc);
    for (size_t t = 0; t < 3; ++t) doc.song.tracks[t].endTick = before[t];
    ASSERT_TRUE(c.run(doc, bars480to960).isDone());
    EXPECT_EQ(trackEnds(doc), c.ends);
    ASSERT_TRUE(undo(doc));
    EXPECT_EQ(trackEnds(doc), before);
  }
  // Only the tracks taking part move.
  guard.reset();
  buildSong(doc);
  for (size_t t = 0; t < 2; ++t) doc.song.tracks[t].endTick = before[t];
  // Only track 1 takes part, so its end moves from 1300 to 1780. Track 0 keeps 3000, which stays
  // the song's end.
  ASSERT_TRUE(slideRange(doc, Range{480, 960, {false, true}, {}}, 480).isDone());
  EXPECT_EQ(trackEnds(doc), (std::vector<uint32_t>{3000, 1780}));
  EXPECT_EQ(songEndTick(doc.song), 3000u);
}

TEST_F(RangeEditsTest, OnlySelectedTracksTakePart) {
  buildSong(doc);
  ASSERT_TRUE(deleteRange(doc, Range{480, 960, {false, true}, {}}).isDone());
  EXPECT_EQ(events(doc), (std::vector<std::string>{"0 100 90 00 3C 64", "0 480 90 00 3D 64",
                                                "0 700 90 00 3E 64", "1 720 90 00 47 64",
                                                "0 960 90 00 3F 64", "0 2000 90 00 40 64"}));
}

TEST_F(RangeEditsTest, WithoutMarksTheWholeSongOfTheTakingPartTracks) {
  buildSong(doc);
  const Range wholeTrack1{0, 0, {false, true}, {}};
  ASSERT_TRUE(clearRange(doc, wholeTrack1).isDone());
  EXPECT_EQ(doc.song.eventCount, 5u);
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) EXPECT_EQ(e->track, 0);

  guard.reset();
  buildSong(doc);
  EXPECT_EQ(rangeLength(doc.song, wholeTrack1), 2000u);  // the tick of the song's last event
  // Track 1 slides by 2000, moving 600 to 2600 and 1200 to 3200. Track 0 stays, so its note at 700
  // is now the third line.
  ASSERT_TRUE(slideByLength(doc, wholeTrack1).isDone());
  EXPECT_EQ(events(doc).back(), "1 3200 90 00 47 64");
  EXPECT_EQ(events(doc)[2], "0 700 90 00 3E 64");
}

// Slide pushed ticks past 2^31, where the signed ordering put them at the start of the song.
TEST_F(RangeEditsTest, SlideStopsBelow2To31) {
  note(doc, 0, 0, 60);
  note(doc, 0x50000000, 0, 61);
  ready(doc);
  ASSERT_TRUE(slideByLength(doc, Range{}).isDone());  // by the last event's tick
  // The slide length is 0x50000000, so the note at 0 moves there. The other note would reach
  // 0xA0000000, so it stops at 0x7FFFFFFF.
  EXPECT_EQ(events(doc), (std::vector<std::string>{"0 1342177280 90 00 3C 64",
                                                "0 2147483647 90 00 3D 64"}));
}

TEST_F(RangeEditsTest, UndoBringsBackTheSongBeforeTheEdit) {
  buildSong(doc);
  std::vector<std::string> before = events(doc);
  ASSERT_TRUE(deleteRange(doc, bars480to960).isDone());
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(events(doc), before);
}

TEST_F(RangeEditsTest, PlaybackResumesAtTheEventAfterARemovedCursor) {
  buildSong(doc);
  Event* removed = doc.song.eventIndex[1];  // tick 480
  doc.player().playCursor = removed;
  doc.player().playing = true;
  // The range 480..600 removes only the cursor's note. The note at 600 sits at the range's end and
  // stays, so the cursor moves on to it.
  ASSERT_TRUE(clearRange(doc, Range{480, 600, {}, {}}).isDone());
  ASSERT_NE(doc.player().playCursor.load(), nullptr);
  EXPECT_EQ(doc.player().playCursor.load()->tick, 600u);
  EXPECT_EQ(doc.player().playCursor.load()->track, 1);
}

TEST_F(RangeEditsTest, RefusedWithoutChangeWhenBusyOrEmpty) {
  for (RangeEdit run : {deleteRange, clearRange, slideByLength}) {
    guard.reset();
    // An empty song gives NothingToDo and leaves neither a held song nor an undo step.
    EXPECT_EQ(run(doc, Range{}).outcome, EditResult::Outcome::NothingToDo);  // empty song
    EXPECT_FALSE(isSongBusy(doc));
    EXPECT_FALSE(canUndo(doc));

    buildSong(doc);
    std::vector<std::string> before = events(doc);
    // While the song is held, each command refuses with songBusyReason and touches neither the
    // events nor the undo history.
    ASSERT_TRUE(acquireSong(doc));
    EXPECT_EQ(run(doc, Range{}).reason, songBusyReason);
    EXPECT_EQ(events(doc), before);
    EXPECT_FALSE(canUndo(doc));
    releaseSong(doc);
  }
}

TEST_F(RangeEditsTest, NoSnapshotMemoryRefusesAndLeavesTheSongAlone) {
  buildSong(doc);
  std::vector<std::string> before = events(doc);
  // A 64-byte limit leaves no room for the undo snapshot, so Delete refuses before changing
  // anything.
  setEventBufferMemoryLimit(64);
  EXPECT_EQ(deleteRange(doc, Range{}).reason, noSnapshotReason);
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_FALSE(doc.modified);
}

TEST_F(RangeEditsTest, MenuCommandsEditTheMarkedRangeOfTheSelectedTracks) {
  struct Case {
    int command;
    std::vector<std::string> expected;
  };
  // With track 1 alone selected and marks at 480..960, Delete removes 600 and pulls 1200 back to
  // 720, Clear removes 600, and Slide moves 600 and 1200 by 480. Track 0 never changes.
  const Case cases[] = {
      {cmdDelete, {"0 100 90 00 3C 64", "0 480 90 00 3D 64", "0 700 90 00 3E 64",
                   "1 720 90 00 47 64", "0 960 90 00 3F 64", "0 2000 90 00 40 64"}},
      {cmdClear, {"0 100 90 00 3C 64", "0 480 90 00 3D 64", "0 700 90 00 3E 64",
                  "0 960 90 00 3F 64", "1 1200 90 00 47 64", "0 2000 90 00 40 64"}},
      {cmdSlide, {"0 100 90 00 3C 64", "0 480 90 00 3D 64", "0 700 90 00 3E 64",
                  "0 960 90 00 3F 64", "1 1080 90 00 46 64", "1 1680 90 00 47 64",
                  "0 2000 90 00 40 64"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    guard.reset();
    buildSong(doc);
    selectTracks(doc, {1});
    doc.markFrom = 480;
    doc.markThru = 960;
    dispatchCommand(doc, c.command);
    EXPECT_EQ(events(doc), c.expected);
    EXPECT_TRUE(canUndo(doc));
  }
}

}  // namespace
}  // namespace duzidu::test
