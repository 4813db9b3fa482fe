/*
 * These tests drive trackListCommand and the current-track and bar navigation functions on the
 * fixture's Document. They then check the track count, the per-track entries, the event lines,
 * whether an undo step exists and whether the song is busy. Commands that change the song's tracks
 * are refused while acquireSong holds it. The select, mute and solo commands leave no undo step.
 * Moves of the current track or tick clamp to the tracks and bars the song has.
 */
#include <gtest/gtest.h>

#include <map>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "model/smfFile.h"
#include "model/timing.h"
#include "tracks/trackFixture.h"
#include "tracks/trackListCommands.h"

namespace duzidu::test {
namespace {

class TrackListCommandsTest : public TrackFixture {
 protected:
  // One note per track at its own tick, so each event tells where its track went.
  void fiveTracks() {
    // Track t gets key 60 + t at tick t, so the key in each event line shows which track the event
    // came from.
    for (int t = 0; t < 5; t++) note(uint32_t(t), t, 60 + t);
    ready();
  }
  std::vector<int> mutes() const {
    std::vector<int> out;
    for (const TrackEntry& e : doc.song.tracks) out.push_back(e.muted);
    return out;
  }
  uint32_t barOfCurrentTick() const {
    return tickToPosition(doc.song, doc.currentTick).bar;
  }
};

TEST_F(TrackListCommandsTest, InsertMakesAnEmptyCurrentTrackAndMovesTheRestDown) {
  fiveTracks();
  // Track 3's entry is marked selected and muted, so the test can see that the entry moves down
  // with its events while the inserted track starts clear.
  doc.song.tracks[3] = {trackSelected, 1, 0, 0};
  doc.currentTrack = 3;
  trackListCommand(doc, cmdTrackInsert);
  ASSERT_EQ(doc.song.trackCount, 6);
  EXPECT_EQ(doc.currentTrack, 3);
  EXPECT_EQ(doc.song.tracks[3].flags, 0u);
  EXPECT_EQ(doc.song.tracks[3].muted, 0);
  EXPECT_EQ(doc.song.tracks[4].flags, trackSelected);
  EXPECT_EQ(doc.song.tracks[4].muted, 1);
  // Lines read track, tick, then bytes. The note that was on track 3 (tick 3, key 3F) now reads
  // track 4, and track 3 holds nothing.
  EXPECT_EQ(events(), (std::vector<std::string>{"0 0 90 00 3C 64", "1 1 90 00 3D 64",
                                                "2 2 90 00 3E 64", "4 3 90 00 3F 64",
                                                "5 4 90 00 40 64"}));
  EXPECT_TRUE(undoTaken());
  EXPECT_FALSE(isSongBusy(doc));
}

TEST_F(TrackListCommandsTest, DeleteRemovesTheTrackAndKeepsTheIndexWithinTheTracks) {
  fiveTracks();
  doc.currentTrack = 1;
  trackListCommand(doc, cmdTrackDelete);
  EXPECT_EQ(doc.song.trackCount, 4);
  // After deleting track 1, every later track's events are renumbered down by one; for example,
  // the tick-2 note now reads track 1.
  EXPECT_EQ(events(), (std::vector<std::string>{"0 0 90 00 3C 64", "1 2 90 00 3E 64",
                                                "2 3 90 00 3F 64", "3 4 90 00 40 64"}));
  // Deleting the last track while it is current leaves the new last track current.
  doc.currentTrack = 3;
  trackListCommand(doc, cmdTrackDelete);
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_EQ(limitCurrentTrack(doc), 2);
}

TEST_F(TrackListCommandsTest, SongChangesAreRefusedWhileTheSongIsBusy) {
  fiveTracks();
  // Holding the song as a dialog would makes both insert and delete refuse: the count stays 5 and
  // no undo step is taken.
  ASSERT_TRUE(acquireSong(doc));
  trackListCommand(doc, cmdTrackInsert);
  trackListCommand(doc, cmdTrackDelete);
  EXPECT_EQ(doc.song.trackCount, 5);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, DeleteWithoutTracksDoesNothing) {
  ready();
  trackListCommand(doc, cmdTrackDelete);
  EXPECT_EQ(doc.song.trackCount, 0);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, SelectionCommands) {
  fiveTracks();
  doc.currentTrack = 2;
  // Toggling acts on the current track, so the first toggle selects track 2 and the second clears
  // it again.
  trackListCommand(doc, cmdTrackToggleSelect);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{2}));
  trackListCommand(doc, cmdTrackToggleSelect);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{}));
  trackListCommand(doc, cmdTrackSelectAll);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{0, 1, 2, 3, 4}));
  trackListCommand(doc, cmdTrackDeselectAll);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{}));
  // The event list's track filter follows each change.
  EXPECT_GE(hooks.count("changed selection"), 4);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, MuteSoloAndUnsolo) {
  fiveTracks();
  doc.currentTrack = 2;
  trackListCommand(doc, cmdTrackToggleMute);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 1, 0, 0}));
  trackListCommand(doc, cmdTrackToggleMute);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 0, 0, 0}));
  // Soloing track 2 mutes every other track. Unsolo below then clears every mute, without an undo
  // step and without marking the document modified.
  trackListCommand(doc, cmdTrackSolo);
  EXPECT_EQ(mutes(), (std::vector<int>{1, 1, 0, 1, 1}));
  doc.currentTrack = 0;
  trackListCommand(doc, cmdTrackSolo);
  EXPECT_EQ(mutes(), (std::vector<int>{1, 1, 1, 1, 1}));
  trackListCommand(doc, cmdTrackUnsolo);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_FALSE(undoTaken());
  EXPECT_FALSE(doc.modified);
}

TEST_F(TrackListCommandsTest, FlagCommandsWithoutTracksChangeNothing) {
  ready();
  for (int command : {cmdTrackToggleSelect, cmdTrackSelectAll, cmdTrackDeselectAll,
                      cmdTrackToggleMute, cmdTrackSolo, cmdTrackUnsolo}) {
    trackListCommand(doc, command);
  }
  // With no tracks, moving to the last track or moving the slider leaves the current track at 0
  // rather than going below it.
  lastTrack(doc);
  trackSliderTo(doc, 3);
  EXPECT_EQ(doc.currentTrack, 0);
  EXPECT_EQ(doc.song.trackCount, 0);
}

TEST_F(TrackListCommandsTest, CurrentTrackMoves) {
  fiveTracks();
  // With 3 visible rows, a page moves by 3 and clamps to tracks 0 to 4. Traced: 1 pages down to 4,
  // 4 pages up to 1, 1 pages up to 0, and 0 pages down to 3.
  doc.visibleTrackRows = 3;
  struct Step {
    void (*move)(Document&);
    int expected;
  };
  const Step steps[] = {
      {previousTrack, 0},  {nextTrack, 1},     {trackPageDown, 4}, {nextTrack, 4},
      {trackPageUp, 1},    {trackPageUp, 0},   {lastTrack, 4},     {firstTrack, 0},
      {trackPageDown, 3},  {previousTrack, 2},
  };
  int i = 0;
  for (const Step& step : steps) {
    step.move(doc);
    EXPECT_EQ(doc.currentTrack, step.expected) << "step " << i++;
  }
  // The slider position is one-based: 2 picks track 1 and 99 clamps to the last track, 4. Position
  // 0 leaves the current track unchanged.
  trackSliderTo(doc, 2);
  EXPECT_EQ(doc.currentTrack, 1);
  trackSliderTo(doc, 99);
  EXPECT_EQ(doc.currentTrack, 4);
  trackSliderTo(doc, 0);
  EXPECT_EQ(doc.currentTrack, 4);
}

TEST_F(TrackListCommandsTest, PagingWithoutAPaintMovesByOne) {
  fiveTracks();
  // visibleTrackRows was never set, as happens before the list is painted, so a page moves by one
  // track.
  trackPageDown(doc);
  EXPECT_EQ(doc.currentTrack, 1);
}

TEST_F(TrackListCommandsTest, BarMovesGoToTheStartOfABar) {
  note(0, 1, 60);
  note(6 * bar, 1, 60);  // the last event is in bar 6
  ready();
  // Previous bar goes to the start of the bar before the one holding the tick: from 5 * 384 + 100
  // it goes to 4 * 384. From tick 10 it clamps to 0.
  goToTick(doc, 5 * bar + 100);  // inside bar 5
  trackListPreviousBar(doc);
  EXPECT_EQ(doc.currentTick, 4 * bar);
  goToTick(doc, 10);
  trackListPreviousBar(doc);
  EXPECT_EQ(doc.currentTick, 0u);
  goToTick(doc, 6 * bar + 7);
  trackListNextBar(doc);
  EXPECT_EQ(doc.currentTick, 7 * bar);  // past the last event too

  // With 3 visible bar cells, each page moves three bars and clamps at 0. Traced: 7 bars becomes
  // 4, then 1, then 0; paging right from 0 gives 3.
  doc.visibleBarCells = 3;
  barPageLeft(doc);
  EXPECT_EQ(doc.currentTick, 4 * bar);
  barPageLeft(doc);
  EXPECT_EQ(doc.currentTick, bar);
  barPageLeft(doc);
  EXPECT_EQ(doc.currentTick, 0u);
  barPageRight(doc);
  EXPECT_EQ(doc.currentTick, 3 * bar);

  // The bar slider is one-based as well: 3 goes to tick 2 * 384. 50 clamps to bar 6, which holds
  // the last event.
  barSliderTo(doc, 3);
  EXPECT_EQ(doc.currentTick, 2 * bar);
  barSliderTo(doc, 50);
  EXPECT_EQ(doc.currentTick, 6 * bar);  // at most the bar of the last event
  int track = doc.currentTrack;
  goToBarStart(doc, 1);
  EXPECT_EQ(doc.currentTick, bar);
  EXPECT_EQ(doc.currentTrack, track);
}

TEST_F(TrackListCommandsTest, NextBarStopsAtTheLastBarASongHolds) {
  note(0, 1, 60);
  ready();
  goToBarStart(doc, 20000);  // once held at bar 16384, the last a position could name
  EXPECT_EQ(barOfCurrentTick(), 20000u);
  // INT32_MAX clamps to the bar that holds lastSongTick, and Next bar from there stays put.
  goToBarStart(doc, INT32_MAX);
  uint32_t farthest = doc.currentTick;
  EXPECT_EQ(barOfCurrentTick(), tickToPosition(doc.song, lastSongTick).bar);
  trackListNextBar(doc);
  EXPECT_EQ(doc.currentTick, farthest);
}

TEST_F(TrackListCommandsTest, MenuStatesFollowTracksSelectionAndTheLock) {
  fiveTracks();
  // Each command id maps to its enabled flag. Reading an id the list lacks through operator[]
  // inserts false, so absence is tested with count instead.
  auto states = [&] {
    std::map<int, bool> out;
    for (const TrackMenuState& s : trackMenuStates(doc)) out[s.commandId] = s.enabled;
    return out;
  };
  auto free = states();
  EXPECT_TRUE(free[cmdTrackInsert]);
  EXPECT_TRUE(free[cmdTrackSort]);
  EXPECT_TRUE(free[cmdTrackClone]);
  // Merge needs at least two selected tracks; it becomes enabled once tracks 1 and 3 are selected.
  EXPECT_FALSE(free[cmdTrackMerge]);
  select({1, 3});
  EXPECT_TRUE(states()[cmdTrackMerge]);

  ASSERT_TRUE(acquireSong(doc));
  // While the song is held, commands that change the song are disabled, but selection and solo
  // stay enabled.
  auto busy = states();
  EXPECT_FALSE(busy[cmdTrackInsert]);
  EXPECT_FALSE(busy[cmdTrackMerge]);
  EXPECT_TRUE(busy[cmdTrackToggleSelect]);
  EXPECT_TRUE(busy[cmdTrackSolo]);
  EXPECT_EQ(busy.count(cmdTrackClone), 0u);  // left as it was
  releaseSong(doc);

  clearSong(doc.song);
  tracks(2);
  // With only two tracks, Sort is disabled, matching sortTracks returning NothingToDo; Find clones
  // stays enabled.
  auto two = states();
  EXPECT_FALSE(two[cmdTrackSort]);
  EXPECT_TRUE(two[cmdTrackFindClones]);
}

}  // namespace
}  // namespace duzidu::test
