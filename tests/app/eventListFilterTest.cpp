// The event list through a filter: its rows, paging and current row, its title, and Find on
// the listed events.
#include "app/eventListFilter.h"

#include <gtest/gtest.h>

#include "app/eventListCommands.h"
#include "app/findCommands.h"
#include "document/appState.h"
#include "document/editResult.h"
#include "edit/transpose.h"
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
    if (changes & (changeSong | changeSelection)) markEventRowsStale(doc_);
    if (changes & changePosition) syncCurrentRow(doc_);
  }

 private:
  Document& doc_;
};

EventFilter filterOf(const char* only, const char* channels = "all") {
  EventFilter filter;
  EXPECT_TRUE(parseEventKinds(only, filter, nullptr));
  EXPECT_TRUE(parseChannels(channels, &filter.channels, nullptr));
  return filter;
}

class EventListFilter : public ::testing::Test {
 protected:
  EventListFilter() { doc.setHooks(&hooks); }

  // Index 0: a tempo; then per step i (tick 10 i) a volume change on channel 1 and a note on
  // channel 1 (i even) or 10 (i odd), on track 1 and 2 by turns: 1 + 2 * steps events.
  void song(int steps) {
    addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, metaTempo);
    for (int i = 0; i < steps; i++) {
      addEvent(doc.song, uint32_t(10 * i), 1 + i % 2, 0xB0, {7, i % 128});
      addEvent(doc.song, uint32_t(10 * i), 1 + i % 2, i % 2 ? 0x99 : 0x90, {60 + i % 12, 100});
    }
    readySong(doc.song);
    markEventRowsStale(doc);
  }

  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListHooks hooks{doc};
};

TEST_F(EventListFilter, RowsPagingAndTheCurrentRowFollowTheFilter) {
  song(40);  // 81 events
  doc.pageRows = 5;
  goToEvent(doc, 6);  // the note of step 2, channel 1: row 6 unfiltered
  syncCurrentRow(doc);
  setEventFilter(doc, filterOf("notes", "1-9,11-16"), true);
  // The notes of channel 1 only: steps 0, 2, 4 ... at event indexes 2, 6, 10 ...
  ASSERT_EQ(eventRowCount(doc), 20u);
  EXPECT_EQ(eventAtRow(doc, 0)->index, 2u);
  EXPECT_EQ(eventAtRow(doc, 19)->index, 78u);
  EXPECT_EQ(doc.currentEvent, 6u) << "a listed current event stays current";
  EXPECT_EQ(doc.currentRow, 1u);
  eventPageDown(doc);
  EXPECT_EQ(doc.currentRow, 6u);
  EXPECT_EQ(doc.currentEvent, 26u);
  eventLast(doc);
  EXPECT_EQ(doc.currentEvent, 78u);
  EXPECT_EQ(eventScrollBar(doc).maximum, 19);

  // An unlisted current event gives way to the listed one before it.
  goToEvent(doc, 9);
  EXPECT_EQ(doc.currentEvent, 6u);
  // The track selection still applies besides: track 1 holds the even steps.
  doc.song.tracks[2].flags |= trackSelected;
  doc.hooks().documentChanged(changeSelection);
  EXPECT_EQ(eventRowCount(doc), 0u);
  doc.song.tracks[2].flags = 0;
  doc.song.tracks[1].flags |= trackSelected;
  doc.hooks().documentChanged(changeSelection);
  EXPECT_EQ(eventRowCount(doc), 20u);

  clearEventFilter(doc);
  EXPECT_EQ(eventRowCount(doc), 40u);  // track 1's: the tempo is on track 0
  doc.song.tracks[1].flags = 0;
  doc.hooks().documentChanged(changeSelection);
  EXPECT_EQ(eventRowCount(doc), 81u);
  EXPECT_FALSE(doc.eventRows.filtered) << "no filter and no selection: no row array";
}

TEST_F(EventListFilter, TheTitleSaysAFilterIsOn) {
  EXPECT_EQ(eventListTitleText(doc), "Event List");
  setEventFilter(doc, filterOf("notes,controllers:7", "2"), true);
  EXPECT_EQ(eventListTitleText(doc), "Event List - filter: notes,controllers:7; channels 2");
  EXPECT_TRUE(hooks.changed & changeSelection);
  setEventFilter(doc, filterOf("all", "2"), false);
  EXPECT_EQ(eventListTitleText(doc), "Event List - filter: channels 2, edits touch every event");
  EXPECT_FALSE(markedRange(doc).filter) << "edits do not follow the filter";
  setEventFilter(doc, filterOf("all", "2"), true);
  EXPECT_TRUE(markedRange(doc).filter);
}

TEST_F(EventListFilter, FindMovesAmongListedEventsAndSaysWhenItWentRound) {
  song(6);  // notes: step 0 C6 ch1 (index 2), 1 C#6 ch10 (4), 2 D6 (6), 3 D#6 ch10 (8), ...
  const FindQuery notes{FindKind::Note, 60, 127};
  goToEvent(doc, 6);
  FindOutcome next = findInDocument(doc, notes, FindDirection::Next);
  EXPECT_TRUE(next.found);
  EXPECT_EQ(doc.currentEvent, 8u);
  EXPECT_EQ(next.message, "");

  setEventFilter(doc, filterOf("all", "1"), true);  // channel 10's notes hidden
  EXPECT_EQ(doc.currentEvent, 7u);  // the volume change before the hidden note
  EXPECT_EQ(findAgain(doc, FindDirection::Next).message, "");
  EXPECT_EQ(doc.currentEvent, 10u);
  EXPECT_EQ(findAgain(doc, FindDirection::Next).message,
            "Passed the end of the song: found from the start.");
  EXPECT_EQ(doc.currentEvent, 2u);
  EXPECT_EQ(doc.currentRow, 1u);
  FindOutcome back = findAgain(doc, FindDirection::Previous);
  EXPECT_TRUE(back.wrapped);
  EXPECT_EQ(back.message, "Passed the start of the song: found from the end.");
  EXPECT_EQ(doc.currentEvent, 10u);

  FindOutcome none = findInDocument(doc, FindQuery(FindKind::Program), FindDirection::Next);
  EXPECT_FALSE(none.found);
  EXPECT_EQ(none.message, "Not found: Program.");
  EXPECT_EQ(doc.currentEvent, 10u) << "nothing found: the position stays";

  Document fresh;
  EXPECT_FALSE(findAgain(fresh, FindDirection::Next).found) << "no query yet";
}

TEST_F(EventListFilter, MarkAllFoundFiltersTheFoundEventsForTheNextEdit) {
  song(4);  // notes C6 ch1, C#6 ch10, D6 ch1, D#6 ch10, each without a Note Off
  addEvent(doc.song, 100, 1, 0x80, {62, 0});  // D6's end
  readySong(doc.song);
  EXPECT_EQ(markAllFound(doc, {FindKind::Note, 72, 80}), 0u);
  EXPECT_FALSE(doc.eventFilter.narrows()) << "nothing found: the filter stays";

  EXPECT_EQ(markAllFound(doc, {FindKind::Note, 62, 63}), 2u);
  EXPECT_EQ(eventRowCount(doc), 3u) << "D6, D#6 and D6's Note Off";
  EXPECT_EQ(eventListTitleText(doc), "Event List - filter: found: Note D 6 - D#6");
  ASSERT_TRUE(transpose(doc, markedRange(doc), 12, FoldMode::ByOctaves).isDone());
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{
                "0 0 FF 51 07 A1 20", "1 0 B0 00 07 00", "1 0 90 00 3C 64", "2 10 B0 00 07 01",
                "2 10 99 00 3D 64", "1 20 B0 00 07 02", "1 20 90 00 4A 64", "2 30 B0 00 07 03",
                "2 30 99 00 4B 64", "1 100 80 00 4A 00"}));
}

}  // namespace
}  // namespace duzidu::test
