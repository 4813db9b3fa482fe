/*
 * These tests cover cloning, sorting, finding clones, splitting by channel and merging tracks on
 * the fixture's song. Each test checks the event lines (track, tick, bytes), the track entries and
 * ends, the current track and selection, and whether an undo step was taken and the song released.
 * A refused operation, or one with nothing to do, must leave the song and the undo history
 * unchanged. parseCloneDestination is checked on its own against a table of texts.
 */
#include <gtest/gtest.h>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "playback/player.h"
#include "tracks/trackFixture.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackOperations.h"

namespace duzidu::test {
namespace {

using Lines = std::vector<std::string>;

class TrackOperationsTest : public TrackFixture {
 protected:
  // The current track cloned, as the track list's Clone runs it.
  EditResult clone(int32_t destination) {
    // The source is limitCurrentTrack(doc), so a current track beyond the tracks is clamped before
    // cloning.
    return cloneTrack(doc, limitCurrentTrack(doc), destination);
  }
  // Each track's first note, or -1; tells where the tracks went.
  std::vector<int> firstKeys() {
    // Any note-on counts whatever its channel, found by the status's high nibble. A track with no
    // note-on keeps -1, so sorted positions show up even for tracks without notes.
    std::vector<int> keys(size_t(doc.song.trackCount), -1);
    for (const Event* e = doc.song.firstEvent; e; e = e->next())
      if ((e->status & 0xF0) == 0x90 && keys[size_t(e->track)] == -1)
        keys[size_t(e->track)] = e->data()[0];
    return keys;
  }
};

// Clone

TEST_F(TrackOperationsTest, CloneIntoANewTrackCopiesEveryEventBehindItsSource) {
  note(0, 0, 50);
  note(0, 2, 60);
  note(10, 2, 62);
  add(20, 2, 0xB0, {7, 100});
  tracks(4);
  ready();
  doc.currentTrack = 2;
  // With tracks 0 to 3 and source 2, the choices are 1 and 3 plus 4, one past the last track.
  // Track 0 and the source itself are not offered.
  EXPECT_EQ(cloneDestinationChoices(doc), (std::vector<int32_t>{1, 3, 4}));
  ASSERT_TRUE(clone(4).isDone());
  EXPECT_EQ(doc.song.trackCount, 5);
  // Each cloned event follows its source event at the same tick, for example "2 0" then "4 0".
  // Track 0's note comes first because it was added before them.
  EXPECT_EQ(events(), (Lines{"0 0 90 00 32 64", "2 0 90 00 3C 64", "4 0 90 00 3C 64",
                             "2 10 90 00 3E 64", "4 10 90 00 3E 64", "2 20 B0 00 07 64",
                             "4 20 B0 00 07 64"}));
  EXPECT_EQ(doc.currentTrack, 2);
  EXPECT_TRUE(doc.modified);
  EXPECT_FALSE(isSongBusy(doc));
}

// Fault: the tracks a clone, split or merge made ended at their last event, cutting off the rest
// the source tracks held.
TEST_F(TrackOperationsTest, ClonedSplitAndMergedTracksKeepTheirSourcesEnds) {
  note(0, 1, 60, 0);
  note(10, 1, 62, 1);
  note(0, 2, 64);
  tracks(3);
  ready();
  doc.song.tracks[1].endTick = 900;
  doc.song.tracks[2].endTick = 500;
  doc.currentTrack = 1;
  // The clone into new track 3 takes its source's end of 900, not the tick of its last event.
  clone(3);
  EXPECT_EQ(doc.song.tracks[3].endTick, 900u);
  // Track 1 holds channels 0 and 1. The channel-1 note goes to a new track 2, and the old tracks 2
  // and 3 move to 3 and 4, giving five tracks. Both parts keep the end of 900.
  splitByChannel(doc);  // channel 1 goes to a new track 2
  ASSERT_EQ(doc.song.trackCount, 5);
  EXPECT_EQ(doc.song.tracks[2].endTick, 900u);
  EXPECT_EQ(doc.song.tracks[3].endTick, 500u);  // the old track 2, moved up
  doc.song.tracks[0].endTick = 1200;
  select({0, 3});
  // In both merges the merged track takes the later of its sources' ends: 1200 over 500, then 1500
  // over 1200.
  mergeTracks(doc);
  EXPECT_EQ(doc.song.tracks[0].endTick, 1200u);
  select({0, 1});
  doc.song.tracks[1].endTick = 1500;
  mergeTracks(doc);
  EXPECT_EQ(doc.song.tracks[0].endTick, 1500u);
}

TEST_F(TrackOperationsTest, CloneBeyondTheEndCreatesTheTracksBetween) {
  note(0, 1, 60);
  tracks(4);
  ready();
  doc.currentTrack = 1;
  // Cloning into 7 with four tracks creates empty tracks 4 to 6 in between, giving eight tracks.
  clone(7);
  EXPECT_EQ(doc.song.trackCount, 8);
  EXPECT_EQ(events(), (Lines{"1 0 90 00 3C 64", "7 0 90 00 3C 64"}));
}

TEST_F(TrackOperationsTest, CloneIntoATrackWithEventsInterleavesThem) {
  note(0, 1, 60);
  note(5, 2, 40);
  note(10, 1, 62);
  ready();
  doc.currentTrack = 1;
  clone(2);
  // The clones are placed among the destination's own events in tick order, and the note at 5
  // stays between them.
  EXPECT_EQ(events(), (Lines{"1 0 90 00 3C 64", "2 0 90 00 3C 64", "2 5 90 00 28 64",
                             "1 10 90 00 3E 64", "2 10 90 00 3E 64"}));
}

TEST_F(TrackOperationsTest, RefusedClonesChangeNothingAndReleaseTheSong) {
  note(0, 1, 60);
  ready();
  doc.currentTrack = 1;
  // Beyond the track numbers, the source itself, and a song held by a dialog.
  for (int32_t destination : {-1, 1, 32767, 40000, INT32_MAX}) {
    EXPECT_EQ(clone(destination).outcome, EditResult::Outcome::Refused) << destination;
    EXPECT_EQ(doc.song.trackCount, 2) << destination;
    EXPECT_EQ(doc.song.eventCount, 1u) << destination;
    EXPECT_FALSE(undoTaken()) << destination;
    EXPECT_FALSE(isSongBusy(doc)) << destination;
  }
  // Track 5 does not exist in a two-track song, so there is no source and the clone is refused.
  EXPECT_EQ(cloneTrack(doc, 5, 3).outcome, EditResult::Outcome::Refused);  // no source track
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_EQ(clone(3).reason, songBusyReason);
  releaseSong(doc);
  EXPECT_EQ(doc.song.eventCount, 1u);
}

TEST_F(TrackOperationsTest, CloneOfAnEmptySongHasNothingToDo) {
  tracks(2);
  ready();
  // A song without events gives NothingToDo rather than Refused, and takes no undo step.
  EXPECT_EQ(clone(1).outcome, EditResult::Outcome::NothingToDo);
  EXPECT_EQ(doc.song.trackCount, 2);
  EXPECT_FALSE(undoTaken());
}

TEST(CloneDestination, ReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    int32_t expected;
  };
  // Leading blanks and a plus sign are accepted, and trailing text is ignored. Text without a
  // number gives 0. A negative value other than -0, or a value of 32767 or more, gives -1.
  const Case cases[] = {
      {"5", 5},       {"  12", 12},       {"+3", 3},        {"-0", 0},
      {"7abc", 7},    {"abc", 0},         {"", 0},          {"-2", -1},
      {"32766", 32766}, {"32767", -1},    {"000000000000004", 4},
      {"0000000000000045", 4},  // only 15 characters are read
  };
  for (const Case& c : cases) EXPECT_EQ(parseCloneDestination(c.text), c.expected) << c.text;
}

// Sort

TEST_F(TrackOperationsTest, SortByPitchKeepsTrackZeroFirst) {
  add(0, 0, statusMeta, {7, 161, 32}, metaTempo);
  note(0, 1, 60);
  note(0, 2, 72);
  add(0, 3, 0xB0, {7, 100});
  note(0, 4, 30);
  ready();
  doc.song.tracks[2].flags = trackSelected;
  doc.song.tracks[2].muted = 1;
  // Keys on tracks 1 to 4 are 60, 72, none and 30. With false they come out 72, 60, 30, with the
  // note-less track last. With true, the note-less track comes first and the keys rise.
  ASSERT_TRUE(sortTracks(doc, {SortPitch, false}).isDone());
  EXPECT_EQ(firstKeys(), (std::vector<int>{-1, 72, 60, 30, -1}));
  EXPECT_EQ(doc.song.tracks[1].flags, trackSelected);  // the entry went with its track
  EXPECT_EQ(doc.song.tracks[1].muted, 1);
  EXPECT_EQ(doc.song.firstEvent->track, 0);  // the tempo stays on track 0

  sortTracks(doc, {SortPitch, true});
  EXPECT_EQ(firstKeys(), (std::vector<int>{-1, -1, 30, 60, 72}));
}

TEST_F(TrackOperationsTest, SortDescendingByPortPutsTracksWithoutAPortLast) {
  note(0, 0, 10);
  port(0, 1, 0);
  note(0, 1, 11);
  note(0, 2, 12);
  port(0, 3, 5);
  note(0, 3, 13);
  ready();
  // Track 3's port 5 sorts before track 1's port 0, and track 2, which has no port event, goes
  // last. Track 0 stays first.
  sortTracks(doc, {SortPortChannel, true});
  EXPECT_EQ(firstKeys(), (std::vector<int>{10, 13, 11, 12}));
}

TEST_F(TrackOperationsTest, SortWhileBusyOrWithTwoTracksChangesNothing) {
  note(0, 1, 72);
  note(0, 2, 80);
  ready();
  ASSERT_TRUE(acquireSong(doc));  // a dialog holds the song
  EXPECT_EQ(sortTracks(doc, {SortPitch, false}).reason, songBusyReason);
  releaseSong(doc);
  clearSong(doc.song);
  note(0, 0, 60);
  note(0, 1, 72);
  ready();
  // With only tracks 0 and 1, just one track could move, so there is nothing to do, the order
  // stays and the song is released.
  EXPECT_EQ(sortTracks(doc, {SortPitch, false}).outcome, EditResult::Outcome::NothingToDo);
  EXPECT_EQ(firstKeys(), (std::vector<int>{60, 72}));
  EXPECT_FALSE(undoTaken());
  EXPECT_FALSE(isSongBusy(doc));
}

// Find clones

using FindClonesTest = TrackOperationsTest;

TEST_F(FindClonesTest, SelectsTracksPlayingTheSameRhythmTransposed) {
  note(0, 1, 60);
  note(0, 3, 67, 2, 30);  // a fifth higher, other channel and velocity
  note(0, 4, 60);
  // Track 3 keeps +7 from track 1 at every note, because the velocity-0 note at 5 is skipped.
  // Track 4's intervals are 0, +1, +1, so it is not a clone.
  note(5, 3, 67, 2, 0);   // a velocity-0 note-on plays no part
  add(6, 4, 0x80, {60, 0});
  note(10, 1, 64);
  note(10, 3, 71);
  note(10, 4, 65);        // same rhythm, but not one constant interval
  note(20, 1, 67);
  note(20, 3, 74);
  note(20, 4, 68);
  tracks(6);
  ready();
  select({0, 5});
  doc.currentTrack = 1;
  // The old marks on 0 and 5 are cleared. The current track and each clone end up selected, and no
  // undo step is taken.
  findClones(doc);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{1, 3}));
  EXPECT_FALSE(undoTaken());
}

TEST_F(FindClonesTest, AnExtraNoteOrAMissingOneIsNoClone) {
  for (uint32_t tick : {0u, 10u, 20u}) {
    note(tick, 1, 60);
    note(tick, 2, 62);
    if (tick < 20) note(tick, 3, 60);
  }
  note(30, 2, 62);
  ready();
  select({2});
  doc.currentTrack = 1;
  // Track 2 has an extra note at 30 and track 3 lacks the one at 20. With no match, even the
  // current track is left unselected, and the earlier mark on 2 is gone.
  findClones(doc);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{}));  // every mark cleared
}

TEST_F(FindClonesTest, FewerThanTwoNotesLeaveTheSelection) {
  note(0, 1, 60);
  note(0, 2, 60);
  ready();
  select({2});
  doc.currentTrack = 1;
  // The current track has a single note, so findClones leaves the existing selection as it was.
  findClones(doc);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{2}));
}

// Split by channel

TEST_F(TrackOperationsTest, SplitSpreadsChannelsInTheOrderTheyAppear) {
  note(0, 0, 20);
  port(0, 1, 2);
  name(0, 1, "Drums");
  note(0, 1, 36, 9);
  note(10, 1, 60, 0);
  add(15, 1, statusMeta, {1, 2, 3, 4, 5}, 0x7F);
  note(20, 1, 62, 1);
  note(30, 1, 38, 9);
  note(40, 2, 70);
  note(50, 3, 71);
  ready();
  doc.song.tracks[2].muted = 1;
  doc.currentTrack = 1;
  // Channel 9, seen first, stays on track 1, channel 0 goes to track 2 and channel 1 to track 3.
  // Each new track gets copies of the name and port at tick 0. The meta at 15 stays on track 1,
  // and the old tracks 2 and 3 move to 4 and 5.
  splitByChannel(doc);
  EXPECT_EQ(doc.song.trackCount, 6);
  EXPECT_EQ(events(), (Lines{"3 0 FF 21 02", "3 0 FF 03 44 72 75 6D 73", "2 0 FF 21 02",
                             "2 0 FF 03 44 72 75 6D 73", "0 0 90 00 14 64", "1 0 FF 21 02",
                             "1 0 FF 03 44 72 75 6D 73", "1 0 99 00 24 64", "2 10 90 00 3C 64",
                             "1 15 FF 7F 01 02 03 04 05", "3 20 91 00 3E 64", "1 30 99 00 26 64",
                             "4 40 90 00 46 64", "5 50 90 00 47 64"}));
  EXPECT_EQ(doc.song.tracks[4].muted, 1);  // the old track 2 moved up by two
  EXPECT_EQ(doc.song.tracks[2].muted, 0);
}

TEST_F(TrackOperationsTest, SplitOfASingleChannelTrackChangesNothingButIsAnEdit) {
  note(0, 1, 60);
  note(10, 1, 62);
  ready();
  doc.currentTrack = 1;
  Lines before = events();
  // All notes share one channel, so the events stay the same, yet an undo step is still recorded.
  splitByChannel(doc);
  EXPECT_EQ(events(), before);
  EXPECT_EQ(doc.song.trackCount, 2);
  EXPECT_TRUE(undoTaken());
}

TEST_F(TrackOperationsTest, SplitWithoutNameOrPortAddsNoHeadEvents) {
  note(0, 1, 60, 0);
  note(10, 1, 62, 1);
  ready();
  doc.currentTrack = 1;
  splitByChannel(doc);
  // The channel-1 note moves to track 2 with no name or port copied ahead of it.
  EXPECT_EQ(events(), (Lines{"1 0 90 00 3C 64", "2 10 91 00 3E 64"}));
}

// Merge

TEST_F(TrackOperationsTest, MergeKeepsTheFirstNameAndPortInTimeOrder) {
  note(0, 0, 1);
  name(0, 1, "A");
  name(0, 2, "Keep");
  note(0, 2, 2);
  name(0, 3, "C");
  Event* keptPort = port(0, 3, 7);
  name(5, 4, "D");
  port(5, 4, 8);
  note(10, 1, 3);
  note(10, 3, 4);
  note(10, 4, 5);
  note(10, 5, 6);
  ready();
  select({1, 3, 4});
  doc.currentTrack = 4;
  // The cursor is set on track 3's name, which the merge removes. Afterwards it must stand on
  // keptPort, the event that followed that name.
  doc.player().playCursor = keptPort->prev();  // the name that goes: playback must resume at a live event
  mergeTracks(doc);
  EXPECT_EQ(doc.player().playCursor.load(), keptPort);
  EXPECT_EQ(doc.song.trackCount, 4);
  // The merged track 1 keeps the first name and the first port in time order: track 1's name at
  // tick 0 and track 3's port 7. The other names and track 4's port are dropped, and track 5
  // becomes 3.
  EXPECT_EQ(events(), (Lines{"0 0 90 00 01 64", "1 0 FF 03 41", "2 0 FF 03 4B 65 65 70",
                             "2 0 90 00 02 64", "1 0 FF 21 07", "1 10 90 00 03 64",
                             "1 10 90 00 04 64", "1 10 90 00 05 64", "3 10 90 00 06 64"}));
  // The merged tracks collapse onto the lowest selected one, which becomes current and the only
  // selected track.
  EXPECT_EQ(doc.currentTrack, 1);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{1}));
}

TEST_F(TrackOperationsTest, MergeNeedsTwoSelectedTracks) {
  note(0, 1, 60);
  note(0, 2, 62);
  ready();
  select({2});
  // With only one selected track there is nothing to merge: three tracks remain and no undo step
  // is taken.
  mergeTracks(doc);
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_FALSE(undoTaken());
}

}  // namespace
}  // namespace duzidu::test
