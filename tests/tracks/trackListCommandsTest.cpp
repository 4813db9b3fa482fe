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
    for (int t = 0; t < 5; t++) note(uint32_t(t), t, 60 + t);
    ready();
  }
  std::vector<int> mutes() const {
    std::vector<int> out;
    for (const TrackEntry& e : currentSong.tracks) out.push_back(e.muted);
    return out;
  }
  uint32_t barOfCurrentTick() const {
    return tickToPosition(currentSong, currentTick).bar;
  }
};

TEST_F(TrackListCommandsTest, InsertMakesAnEmptyCurrentTrackAndMovesTheRestDown) {
  fiveTracks();
  currentSong.tracks[3] = {trackSelected, 1, 0, 0};
  currentTrack = 3;
  trackListCommand(cmdTrackInsert);
  ASSERT_EQ(currentSong.trackCount, 6);
  EXPECT_EQ(currentTrack, 3);
  EXPECT_EQ(currentSong.tracks[3].flags, 0u);
  EXPECT_EQ(currentSong.tracks[3].muted, 0);
  EXPECT_EQ(currentSong.tracks[4].flags, trackSelected);
  EXPECT_EQ(currentSong.tracks[4].muted, 1);
  EXPECT_EQ(events(), (std::vector<std::string>{"0 0 90 00 3C 64", "1 1 90 00 3D 64",
                                                "2 2 90 00 3E 64", "4 3 90 00 3F 64",
                                                "5 4 90 00 40 64"}));
  EXPECT_TRUE(undoTaken());
  EXPECT_FALSE(isSongBusy());
}

TEST_F(TrackListCommandsTest, DeleteRemovesTheTrackAndKeepsTheIndexWithinTheTracks) {
  fiveTracks();
  currentTrack = 1;
  trackListCommand(cmdTrackDelete);
  EXPECT_EQ(currentSong.trackCount, 4);
  EXPECT_EQ(events(), (std::vector<std::string>{"0 0 90 00 3C 64", "1 2 90 00 3E 64",
                                                "2 3 90 00 3F 64", "3 4 90 00 40 64"}));
  // Deleting the last track while it is current leaves the new last track current.
  currentTrack = 3;
  trackListCommand(cmdTrackDelete);
  EXPECT_EQ(currentSong.trackCount, 3);
  EXPECT_EQ(limitCurrentTrack(), 2);
}

TEST_F(TrackListCommandsTest, SongChangesAreRefusedWhileTheSongIsBusy) {
  fiveTracks();
  ASSERT_TRUE(acquireSong());
  trackListCommand(cmdTrackInsert);
  trackListCommand(cmdTrackDelete);
  EXPECT_EQ(currentSong.trackCount, 5);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, DeleteWithoutTracksDoesNothing) {
  ready();
  trackListCommand(cmdTrackDelete);
  EXPECT_EQ(currentSong.trackCount, 0);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, SelectionCommands) {
  fiveTracks();
  currentTrack = 2;
  trackListCommand(cmdTrackToggleSelect);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{2}));
  trackListCommand(cmdTrackToggleSelect);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{}));
  trackListCommand(cmdTrackSelectAll);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{0, 1, 2, 3, 4}));
  trackListCommand(cmdTrackDeselectAll);
  EXPECT_EQ(selectedTracks(), (std::vector<int>{}));
  // The event list's track filter follows each change.
  EXPECT_GE(hooks.count("eventListChanged"), 4);
  EXPECT_FALSE(undoTaken());
}

TEST_F(TrackListCommandsTest, MuteSoloAndUnsolo) {
  fiveTracks();
  currentTrack = 2;
  trackListCommand(cmdTrackToggleMute);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 1, 0, 0}));
  trackListCommand(cmdTrackToggleMute);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 0, 0, 0}));
  trackListCommand(cmdTrackSolo);
  EXPECT_EQ(mutes(), (std::vector<int>{1, 1, 0, 1, 1}));
  currentTrack = 0;
  trackListCommand(cmdTrackSolo);
  EXPECT_EQ(mutes(), (std::vector<int>{1, 1, 1, 1, 1}));
  trackListCommand(cmdTrackUnsolo);
  EXPECT_EQ(mutes(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_FALSE(undoTaken());
  EXPECT_FALSE(modified);
}

TEST_F(TrackListCommandsTest, FlagCommandsWithoutTracksChangeNothing) {
  ready();
  for (int command : {cmdTrackToggleSelect, cmdTrackSelectAll, cmdTrackDeselectAll,
                      cmdTrackToggleMute, cmdTrackSolo, cmdTrackUnsolo}) {
    trackListCommand(command);
  }
  lastTrack();
  trackSliderTo(3);
  EXPECT_EQ(currentTrack, 0);
  EXPECT_EQ(currentSong.trackCount, 0);
}

TEST_F(TrackListCommandsTest, CurrentTrackMoves) {
  fiveTracks();
  visibleTrackRows = 3;
  struct Step {
    void (*move)();
    int expected;
  };
  const Step steps[] = {
      {previousTrack, 0},  {nextTrack, 1},     {trackPageDown, 4}, {nextTrack, 4},
      {trackPageUp, 1},    {trackPageUp, 0},   {lastTrack, 4},     {firstTrack, 0},
      {trackPageDown, 3},  {previousTrack, 2},
  };
  int i = 0;
  for (const Step& step : steps) {
    step.move();
    EXPECT_EQ(currentTrack, step.expected) << "step " << i++;
  }
  trackSliderTo(2);
  EXPECT_EQ(currentTrack, 1);
  trackSliderTo(99);
  EXPECT_EQ(currentTrack, 4);
  trackSliderTo(0);
  EXPECT_EQ(currentTrack, 4);
}

TEST_F(TrackListCommandsTest, PagingWithoutAPaintMovesByOne) {
  fiveTracks();
  trackPageDown();
  EXPECT_EQ(currentTrack, 1);
}

TEST_F(TrackListCommandsTest, BarMovesGoToTheStartOfABar) {
  note(0, 1, 60);
  note(6 * bar, 1, 60);  // the last event is in bar 6
  ready();
  goToTick(5 * bar + 100);  // inside bar 5
  trackListPreviousBar();
  EXPECT_EQ(currentTick, 4 * bar);
  goToTick(10);
  trackListPreviousBar();
  EXPECT_EQ(currentTick, 0u);
  goToTick(6 * bar + 7);
  trackListNextBar();
  EXPECT_EQ(currentTick, 7 * bar);  // past the last event too

  visibleBarCells = 3;
  barPageLeft();
  EXPECT_EQ(currentTick, 4 * bar);
  barPageLeft();
  EXPECT_EQ(currentTick, bar);
  barPageLeft();
  EXPECT_EQ(currentTick, 0u);
  barPageRight();
  EXPECT_EQ(currentTick, 3 * bar);

  barSliderTo(3);
  EXPECT_EQ(currentTick, 2 * bar);
  barSliderTo(50);
  EXPECT_EQ(currentTick, 6 * bar);  // at most the bar of the last event
  int track = currentTrack;
  goToBarStart(1);
  EXPECT_EQ(currentTick, bar);
  EXPECT_EQ(currentTrack, track);
}

TEST_F(TrackListCommandsTest, NextBarStopsAtTheLastBarASongHolds) {
  note(0, 1, 60);
  ready();
  goToBarStart(20000);  // once held at bar 16384, the last a position could name
  EXPECT_EQ(barOfCurrentTick(), 20000u);
  goToBarStart(INT32_MAX);
  uint32_t farthest = currentTick;
  EXPECT_EQ(barOfCurrentTick(), tickToPosition(currentSong, lastSongTick).bar);
  trackListNextBar();
  EXPECT_EQ(currentTick, farthest);
}

TEST_F(TrackListCommandsTest, MenuStatesFollowTracksSelectionAndTheLock) {
  fiveTracks();
  auto states = [] {
    std::map<int, bool> out;
    for (const TrackMenuState& s : trackMenuStates()) out[s.commandId] = s.enabled;
    return out;
  };
  auto free = states();
  EXPECT_TRUE(free[cmdTrackInsert]);
  EXPECT_TRUE(free[cmdTrackSort]);
  EXPECT_TRUE(free[cmdTrackClone]);
  EXPECT_FALSE(free[cmdTrackMerge]);
  select({1, 3});
  EXPECT_TRUE(states()[cmdTrackMerge]);

  ASSERT_TRUE(acquireSong());
  auto busy = states();
  EXPECT_FALSE(busy[cmdTrackInsert]);
  EXPECT_FALSE(busy[cmdTrackMerge]);
  EXPECT_TRUE(busy[cmdTrackToggleSelect]);
  EXPECT_TRUE(busy[cmdTrackSolo]);
  EXPECT_EQ(busy.count(cmdTrackClone), 0u);  // left as it was
  releaseSong();

  clearSong(currentSong);
  tracks(2);
  auto two = states();
  EXPECT_FALSE(two[cmdTrackSort]);
  EXPECT_TRUE(two[cmdTrackFindClones]);
}

}  // namespace
}  // namespace duzidu::test
