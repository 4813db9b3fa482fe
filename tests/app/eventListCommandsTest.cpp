#include "app/eventListCommands.h"

#include <gtest/gtest.h>

#include "document/appState.h"
#include "document/editBracket.h"
#include "events/eventDialog.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu::test {
namespace {

// The hooks a list window would answer: the rows follow the song and the position.
class ListHooks : public RecordingHooks {
 public:
  void eventListChanged() override {
    RecordingHooks::eventListChanged();
    markEventRowsStale();
  }
  void eventListFollow() override {
    RecordingHooks::eventListFollow();
    syncCurrentRow();
  }
};

class EventListTest : public ::testing::Test {
 protected:
  EventListTest() {
    resetEventList();
    setViewHooks(&hooks);
  }
  ~EventListTest() override { resetEventList(); }

  // Tracks 0..2; events every 10 ticks alternating over tracks 1 and 2 after a tempo in track 0.
  void song(int notes) {
    addEvent(currentSong, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
    for (int i = 0; i < notes; i++) addEvent(currentSong, uint32_t(10 * i), 1 + i % 2, 0x90, {60, 100});
    readySong(currentSong);
    markEventRowsStale();
  }
  void select(int track) {
    currentSong.tracks[size_t(track)].flags |= trackSelected;
    refreshListViews();
  }

  GlobalStateGuard guard;
  ListHooks hooks;
};

TEST_F(EventListTest, TrackFilterListsSelectedTracksAndFollowsThePosition) {
  song(6);  // events 0 tempo, 1..6 notes in tracks 1,2,1,2,1,2
  EXPECT_EQ(eventRowCount(), 7u);
  select(2);
  ASSERT_EQ(eventRowCount(), 3u);
  EXPECT_EQ(eventAtRow(0)->index, 2u);
  EXPECT_EQ(eventAtRow(2)->index, 6u);
  EXPECT_EQ(eventAtRow(3), nullptr);

  // An unlisted event current: the last listed row not after it, and currentEvent follows.
  goToEvent(5);
  EXPECT_EQ(currentRow, 1u);
  EXPECT_EQ(currentEvent, 4u);
  // All listed events later: row 0.
  goToEvent(1);
  EXPECT_EQ(currentRow, 0u);

  // Home goes to the song's first event, though it is not listed, and shows the first row.
  goToEvent(6);
  eventFirst();
  EXPECT_EQ(currentTick, 0u);
  EXPECT_EQ(currentRow, 0u);

  currentSong.tracks[2].flags = 0;
  refreshListViews();
  EXPECT_EQ(eventRowCount(), 7u);
}

TEST_F(EventListTest, CursorMoves) {
  song(20);  // 21 rows
  pageRows = 5;
  struct Case {
    void (*move)();
    uint32_t from, to;
  } cases[] = {
      {eventRowDown, 0, 1},  {eventRowDown, 20, 20}, {eventRowUp, 3, 2},     {eventRowUp, 0, 0},
      {eventPageDown, 0, 5}, {eventPageDown, 18, 20}, {eventPageUp, 12, 7},  {eventPageUp, 5, 0},
      {eventLast, 3, 20},    {eventFirst, 9, 0},
  };
  for (const Case& c : cases) {
    goToEvent(c.from);
    c.move();
    EXPECT_EQ(currentRow, c.to) << "from " << c.from;
    EXPECT_EQ(currentEvent, c.to);
    EXPECT_EQ(currentTick, eventAtRow(c.to)->tick);
  }
}

TEST_F(EventListTest, ScrollingKeepsTheCurrentRowOnThePage) {
  song(40);
  pageRows = 10;
  goToEvent(25);
  scrollToCurrentRow();
  EXPECT_EQ(topRow, 15u);
  goToEvent(3);
  scrollToCurrentRow();
  EXPECT_EQ(topRow, 3u);
}

TEST_F(EventListTest, ScrollBarScalesLongListsAndStaysSaneWhenEmpty) {
  pageRows = 30;
  ScrollBarState empty = eventScrollBar();
  EXPECT_EQ(empty.maximum, 0);
  EXPECT_EQ(empty.value, 0);
  EXPECT_GE(empty.pageStep, 1);

  song(3 * 32760 + 4);  // one row more with the tempo
  EXPECT_EQ(eventScrollScale(), 4u);
  ScrollBarState bar = eventScrollBar();
  EXPECT_EQ(bar.maximum, (3 * 32760 + 4) / 4);
  EXPECT_EQ(bar.pageStep, 7);
  eventSliderTo(1000);
  EXPECT_EQ(currentRow, 4000u);
  EXPECT_EQ(eventScrollBar().value, 1000);
  eventSliderTo(bar.maximum + 5);
  EXPECT_EQ(currentRow, eventRowCount() - 1);
}

TEST_F(EventListTest, InsertOnAnEmptySongMakesAPortEventInTheChosenTrack) {
  goToTick(500);
  ASSERT_TRUE(insertEvent());
  EXPECT_EQ(describeEvents(currentSong), std::vector<std::string>{"0 500 FF 21 00"});
  EXPECT_EQ(currentSong.trackCount, 1);
  EXPECT_EQ(eventRowCount(), 1u);

  // With tracks but none listed: the first selected track.
  clearSong(currentSong);
  ensureTrackCount(currentSong, 4);
  currentSong.tracks[3].flags = trackSelected;
  currentTrack = 1;
  markEventRowsStale();
  ASSERT_TRUE(insertEvent());
  EXPECT_EQ(describeEvents(currentSong), std::vector<std::string>{"3 0 FF 21 00"});
}

TEST_F(EventListTest, InsertCopiesTheCurrentEventToTheCurrentPosition) {
  song(4);
  goToEvent(2);  // the note at tick 10
  currentTick = 10;
  ASSERT_TRUE(insertEvent());
  // Same tick: straight behind its source.
  EXPECT_EQ(describeEvents(currentSong)[3], "2 10 90 00 3C 64");

  // A tempo copied later re-times the song: 60 bpm from tick 20 on.
  goToEvent(0);
  currentTick = 20;
  currentSong.firstEvent->data[0] = 0x0F;
  currentSong.firstEvent->data[1] = 0x42;
  currentSong.firstEvent->data[2] = 0x40;
  ASSERT_TRUE(insertEvent());
  EXPECT_EQ(describeEvents(currentSong)[4], "0 20 FF 51 0F 42 40");
  EXPECT_EQ(currentSong.lastEvent->timeMs, tickToMs(currentSong, 30));
}

TEST_F(EventListTest, DeleteKeepsTheRowNumberWithinTheList) {
  song(3);
  goToEvent(3);
  ASSERT_TRUE(deleteCurrentEvent());
  EXPECT_EQ(eventRowCount(), 3u);
  EXPECT_EQ(currentRow, 2u);
  goToEvent(1);
  ASSERT_TRUE(deleteCurrentEvent());
  EXPECT_EQ(currentRow, 1u);
  EXPECT_EQ(eventAtRow(1)->tick, 10u);  // the event that followed

  clearSong(currentSong);
  addEvent(currentSong, 0, 0, 0x90, {60, 1});
  readySong(currentSong);
  markEventRowsStale();
  ASSERT_TRUE(deleteCurrentEvent());
  EXPECT_EQ(eventRowCount(), 0u);
  EXPECT_FALSE(deleteCurrentEvent());
  EXPECT_EQ(openEventDialog(), 0);
}

TEST_F(EventListTest, BusySongRefusesEveryCommand) {
  song(2);
  EXPECT_TRUE(eventEditEnabled());
  ASSERT_TRUE(acquireSong());
  EXPECT_FALSE(eventInsertEnabled());
  EXPECT_FALSE(eventEditEnabled());
  EXPECT_FALSE(insertEvent());
  EXPECT_FALSE(deleteCurrentEvent());
  EXPECT_EQ(openEventDialog(), 0);
  EXPECT_EQ(currentSong.eventCount, 3u);
  releaseSong();
  clearSong(currentSong);
  EXPECT_TRUE(eventInsertEnabled());
  EXPECT_FALSE(eventEditEnabled());
}

TEST_F(EventListTest, EditRunsTheDialogWithTheSongHeldAndReleasesIt) {
  song(2);
  goToEvent(1);
  bool heldDuringDialog = false;
  hooks.onEventDialog = [&](EventDialogFields& fields, const Event&) {
    heldDuringDialog = isSongBusy();
    fields.parm2 = "7";
    return true;
  };
  EXPECT_EQ(openEventDialog(), 1);
  EXPECT_TRUE(heldDuringDialog);
  EXPECT_FALSE(isSongBusy());
  EXPECT_EQ(eventAtRow(1)->data[1], 7);

  hooks.onEventDialog = nullptr;  // Cancel
  EXPECT_EQ(openEventDialog(), 0);
  EXPECT_FALSE(isSongBusy());
}

TEST_F(EventListTest, RowsNeverReachPastAShrunkenSong) {
  // A song emptied without the hook (a failed load shows its error box first): no stale rows.
  song(5);
  select(1);
  ASSERT_EQ(eventRowCount(), 3u);
  clearSong(currentSong);
  EXPECT_EQ(eventRowCount(), 0u);
  EXPECT_EQ(eventAtRow(0), nullptr);
}

}  // namespace
}  // namespace duzidu::test
