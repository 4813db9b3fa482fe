#include "app/eventListCommands.h"

#include <gtest/gtest.h>

#include <optional>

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
  explicit ListHooks(Document& doc) : doc_(doc) {}
  void documentChanged(uint32_t changes) override {
    RecordingHooks::documentChanged(changes);
    if (changes & (changeSong | changeSelection))
      markEventRowsStale(doc_);
    else if (changes & changePosition)
      syncCurrentRow(doc_);
  }

 private:
  Document& doc_;
};

class EventListTest : public ::testing::Test {
 protected:
  EventListTest() {
    doc.setHooks(&hooks);
  }

  // Tracks 0..2; events every 10 ticks alternating over tracks 1 and 2 after a tempo in track 0.
  void song(int notes) {
    addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
    for (int i = 0; i < notes; i++)
      addEvent(doc.song, uint32_t(10 * i), 1 + i % 2, 0x90, {60, 100});
    readySong(doc.song);
    markEventRowsStale(doc);
  }
  void select(int track) {
    doc.song.tracks[size_t(track)].flags |= trackSelected;
    doc.hooks().documentChanged(changeSelection);
  }

  GlobalStateGuard guard;

  Document& doc = guard.doc;
  ListHooks hooks{doc};
};

TEST_F(EventListTest, TrackFilterListsSelectedTracksAndFollowsThePosition) {
  song(6);  // events 0 tempo, 1..6 notes in tracks 1,2,1,2,1,2
  EXPECT_EQ(eventRowCount(doc), 7u);
  select(2);
  ASSERT_EQ(eventRowCount(doc), 3u);
  EXPECT_EQ(eventAtRow(doc, 0)->index, 2u);
  EXPECT_EQ(eventAtRow(doc, 2)->index, 6u);
  EXPECT_EQ(eventAtRow(doc, 3), nullptr);

  // An unlisted event current: the last listed row not after it, and currentEvent follows.
  goToEvent(doc, 5);
  EXPECT_EQ(doc.currentRow, 1u);
  EXPECT_EQ(doc.currentEvent, 4u);
  // All listed events later: row 0.
  goToEvent(doc, 1);
  EXPECT_EQ(doc.currentRow, 0u);

  // Home goes to the song's first event, though it is not listed, and shows the first row.
  goToEvent(doc, 6);
  eventFirst(doc);
  EXPECT_EQ(doc.currentTick, 0u);
  EXPECT_EQ(doc.currentRow, 0u);

  doc.song.tracks[2].flags = 0;
  doc.hooks().documentChanged(changeSelection);
  EXPECT_EQ(eventRowCount(doc), 7u);
}

TEST_F(EventListTest, CursorMoves) {
  song(20);  // 21 rows
  doc.pageRows = 5;
  struct Case {
    void (*move)(Document&);
    uint32_t from, to;
  } cases[] = {
      {eventRowDown, 0, 1},  {eventRowDown, 20, 20}, {eventRowUp, 3, 2},     {eventRowUp, 0, 0},
      {eventPageDown, 0, 5}, {eventPageDown, 18, 20}, {eventPageUp, 12, 7},  {eventPageUp, 5, 0},
      {eventLast, 3, 20},    {eventFirst, 9, 0},
  };
  for (const Case& c : cases) {
    goToEvent(doc, c.from);
    c.move(doc);
    EXPECT_EQ(doc.currentRow, c.to) << "from " << c.from;
    EXPECT_EQ(doc.currentEvent, c.to);
    EXPECT_EQ(doc.currentTick, eventAtRow(doc, c.to)->tick);
  }
}

TEST_F(EventListTest, ScrollingKeepsTheCurrentRowOnThePage) {
  song(40);
  doc.pageRows = 10;
  goToEvent(doc, 25);
  scrollToCurrentRow(doc);
  EXPECT_EQ(doc.topRow, 15u);
  goToEvent(doc, 3);
  scrollToCurrentRow(doc);
  EXPECT_EQ(doc.topRow, 3u);
}

TEST_F(EventListTest, ScrollBarScalesLongListsAndStaysSaneWhenEmpty) {
  doc.pageRows = 30;
  ScrollBarState empty = eventScrollBar(doc);
  EXPECT_EQ(empty.maximum, 0);
  EXPECT_EQ(empty.value, 0);
  EXPECT_GE(empty.pageStep, 1);

  song(3 * 32760 + 4);  // one row more with the tempo
  EXPECT_EQ(eventScrollScale(doc), 4u);
  ScrollBarState bar = eventScrollBar(doc);
  EXPECT_EQ(bar.maximum, (3 * 32760 + 4) / 4);
  EXPECT_EQ(bar.pageStep, 7);
  eventSliderTo(doc, 1000);
  EXPECT_EQ(doc.currentRow, 4000u);
  EXPECT_EQ(eventScrollBar(doc).value, 1000);
  eventSliderTo(doc, bar.maximum + 5);
  EXPECT_EQ(doc.currentRow, eventRowCount(doc) - 1);
}

TEST_F(EventListTest, InsertOnAnEmptySongMakesAPortEventInTheChosenTrack) {
  goToTick(doc, 500);
  ASSERT_TRUE(insertEvent(doc));
  EXPECT_EQ(describeEvents(doc.song), std::vector<std::string>{"0 500 FF 21 00"});
  EXPECT_EQ(doc.song.trackCount, 1);
  EXPECT_EQ(eventRowCount(doc), 1u);

  // With tracks but none listed: the first selected track.
  clearSong(doc.song);
  ensureTrackCount(doc.song, 4);
  doc.song.tracks[3].flags = trackSelected;
  doc.currentTrack = 1;
  markEventRowsStale(doc);
  ASSERT_TRUE(insertEvent(doc));
  EXPECT_EQ(describeEvents(doc.song), std::vector<std::string>{"3 0 FF 21 00"});
}

TEST_F(EventListTest, InsertCopiesTheCurrentEventToTheCurrentPosition) {
  song(4);
  goToEvent(doc, 2);  // the note at tick 10
  doc.currentTick = 10;
  ASSERT_TRUE(insertEvent(doc));
  // Same tick: straight behind its source.
  EXPECT_EQ(describeEvents(doc.song)[3], "2 10 90 00 3C 64");

  // A tempo copied later re-times the song: 60 bpm from tick 20 on, the events after it keeping
  // their ticks as the question's Yes says.
  goToEvent(doc, 0);
  doc.currentTick = 20;
  doc.song.firstEvent->data()[0] = 0x0F;
  doc.song.firstEvent->data()[1] = 0x42;
  doc.song.firstEvent->data()[2] = 0x40;
  EXPECT_EQ(tempoQuestionTick(doc, cmdEventInsert), std::optional<uint32_t>(20));
  ASSERT_TRUE(insertEvent(doc, TempoKeep::BarAndBeat));
  EXPECT_EQ(describeEvents(doc.song)[4], "0 20 FF 51 0F 42 40");
  EXPECT_EQ(doc.song.lastEvent->tick, 30u);
  EXPECT_EQ(doc.song.lastEvent->timeMs, tickToMs(doc.song, 30));
}

// The window asks the tempo question only where Insert or Delete changes the tempo in force
// with events after it.
TEST_F(EventListTest, TheTempoQuestionComesOnlyWhereLaterEventsWouldMove) {
  addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);   // 120 bpm, as without a tempo
  addEvent(doc.song, 10, 0, 0xFF, {0x0F, 0x42, 0x40}, 0x51);  // 60 bpm
  addEvent(doc.song, 20, 1, 0x90, {60, 100});
  addEvent(doc.song, 30, 1, 0x90, {62, 100});
  readySong(doc.song);
  markEventRowsStale(doc);
  const struct {
    uint32_t event;
    uint32_t at;
    int command;
    std::optional<uint32_t> tick;
  } cases[] = {
      {0, 25, cmdEventInsert, 25},            // back to 120 bpm before the last note
      {1, 25, cmdEventInsert, std::nullopt},  // the tempo already in force
      {0, 30, cmdEventInsert, std::nullopt},  // nothing after it
      {2, 25, cmdEventInsert, std::nullopt},  // a note
      {1, 10, cmdEventDelete, 10},
      {0, 0, cmdEventDelete, std::nullopt},  // the song plays at 120 bpm without it too
      {1, 10, cmdEventEdit, std::nullopt},   // the Event dialog asks for itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.event << " at " << c.at << " command " << c.command);
    goToEvent(doc, c.event);
    doc.currentTick = c.at;
    EXPECT_EQ(tempoQuestionTick(doc, c.command), c.tick);
  }
  goToEvent(doc, 1);
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_EQ(tempoQuestionTick(doc, cmdEventDelete), std::nullopt) << "a held song asks nothing";
  releaseSong(doc);
}

TEST_F(EventListTest, DeleteKeepsTheRowNumberWithinTheList) {
  song(3);
  goToEvent(doc, 3);
  ASSERT_TRUE(deleteCurrentEvent(doc));
  EXPECT_EQ(eventRowCount(doc), 3u);
  EXPECT_EQ(doc.currentRow, 2u);
  goToEvent(doc, 1);
  ASSERT_TRUE(deleteCurrentEvent(doc));
  EXPECT_EQ(doc.currentRow, 1u);
  EXPECT_EQ(eventAtRow(doc, 1)->tick, 10u);  // the event that followed

  clearSong(doc.song);
  addEvent(doc.song, 0, 0, 0x90, {60, 1});
  readySong(doc.song);
  markEventRowsStale(doc);
  ASSERT_TRUE(deleteCurrentEvent(doc));
  EXPECT_EQ(eventRowCount(doc), 0u);
  EXPECT_FALSE(deleteCurrentEvent(doc));
  EXPECT_EQ(currentRowEvent(doc), nullptr) << "nothing to edit";
}

TEST_F(EventListTest, BusySongRefusesEveryCommand) {
  song(2);
  EXPECT_TRUE(eventEditEnabled(doc));
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(eventInsertEnabled(doc));
  EXPECT_FALSE(eventEditEnabled(doc));
  EXPECT_FALSE(insertEvent(doc));
  EXPECT_FALSE(deleteCurrentEvent(doc));
  EXPECT_EQ(doc.song.eventCount, 3u);
  releaseSong(doc);
  clearSong(doc.song);
  EXPECT_TRUE(eventInsertEnabled(doc));
  EXPECT_FALSE(eventEditEnabled(doc));
}

TEST_F(EventListTest, RowsNeverReachPastAShrunkenSong) {
  // A song emptied without the hook (a failed load shows its error box first): no stale rows.
  song(5);
  select(1);
  ASSERT_EQ(eventRowCount(doc), 3u);
  clearSong(doc.song);
  EXPECT_EQ(eventRowCount(doc), 0u);
  EXPECT_EQ(eventAtRow(doc, 0), nullptr);
}

}  // namespace
}  // namespace duzidu::test
