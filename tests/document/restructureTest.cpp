/*
 * Tests the document-level restructuring calls: replacing, inserting and deleting edited events,
 * deleting tracks, changing the division and switching between formats 0 and 1. Each test builds a
 * small song with addEvent and settles it, so times and index match the list before the call. The
 * checks then look at list order, each event's timeMs, the play cursor, the marks and the song
 * header.
 */
#include <gtest/gtest.h>

#include "document/appState.h"
#include "document/restructure.h"
#include "model/timing.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

// Retiming gives every event the timeMs that several tests compare; rebuilding then makes the
// index match the list.
void settle(Document& doc) {
  retimeSong(doc.song);
  rebuildIndex(doc.song);
}

// The copy is a new event moved to tick; the original stays in the song until applyEditedEvent
// swaps the copy in for it.
Event* editedCopy(const Event* event, uint32_t tick) {
  Event* copy = copyEvent(event);
  copy->tick = tick;
  return copy;
}

class Restructure : public ::testing::Test {
 protected:
  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(Restructure, EditedEventKeepsItsRowOrMovesBehindEventsAtItsNewTick) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  Event* middle = addEvent(doc.song, 10, 0, 0x90, {2, 1});
  addEvent(doc.song, 10, 0, 0x90, {3, 1});
  addEvent(doc.song, 20, 0, 0x90, {4, 1});
  addEvent(doc.song, 20, 0, 0x90, {5, 1});
  settle(doc);

  // The tick is unchanged, so the replacement takes middle's row as the second event instead of
  // going behind the other tick-10 event.
  Event* same = editedCopy(middle, 10);
  same->data()[0] = 9;
  applyEditedEvent(doc, middle, same);
  EXPECT_EQ(doc.song.firstEvent->next(), same);

  // Two events already sit at tick 20; the moved copy goes behind both and becomes last, and the
  // count stays five because it replaces rather than adds.
  Event* moved = editedCopy(same, 20);
  moved->timeMs = 12345;  // recomputed by the insertion
  applyEditedEvent(doc, same, moved);
  EXPECT_EQ(doc.song.lastEvent, moved);
  EXPECT_EQ(doc.song.eventCount, 5u);
  EXPECT_EQ(moved->timeMs, doc.song.lastEvent->prev()->timeMs);
}

TEST_F(Restructure, TempoTurnedIntoTextRetimesLaterEvents) {
  addEvent(doc.song, 0, 0, statusMeta, {0x03, 0xD0, 0x90}, metaTempo);  // 250000 us
  addEvent(doc.song, 96, 0, 0x90, {60, 1});
  settle(doc);
  // At 250000 us per quarter and division 96, tick 96 is one quarter: 250 ms.
  EXPECT_EQ(doc.song.lastEvent->timeMs, 250u);

  Event* text = newEvent(1);
  text->tick = 0;
  text->timeMs = 0;
  text->track = 0;
  text->status = statusMeta;
  text->metaType = 0x01;
  text->data()[0] = 'a';
  // Replacing the only tempo event with a text event must retime the later note, not just swap the
  // record.
  applyEditedEvent(doc, doc.song.firstEvent, text);
  EXPECT_EQ(doc.song.lastEvent->timeMs, 500u);  // back to the default tempo
}

TEST_F(Restructure, PlayCursorMovesOffARemovedOrReplacedEvent) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  Event* b = addEvent(doc.song, 10, 0, 0x90, {2, 1});
  Event* c = addEvent(doc.song, 20, 0, 0x90, {3, 1});
  Event* d = addEvent(doc.song, 30, 1, 0x90, {4, 1});
  addEvent(doc.song, 40, 0, 0x90, {5, 1});
  settle(doc);
  // The cursor moves are checked with playback paused for a change, as resumePending marks.
  doc.player().resumePending = true;

  doc.player().playCursor = b;
  deleteEditedEvent(doc, b);
  EXPECT_EQ(doc.player().playCursor.load(), c);  // resumes at the following event

  Event* replacement = editedCopy(c, 25);
  applyEditedEvent(doc, c, replacement);
  EXPECT_EQ(doc.player().playCursor.load(), replacement);

  doc.player().playCursor = d;
  // d is the only track-1 event; deleting track 1 moves the cursor to the next remaining event,
  // the note at tick 40.
  deleteTracksKeepingCursor(doc, 1, 1);
  EXPECT_EQ(doc.player().playCursor.load()->tick, 40u);

  doc.player().playCursor = doc.song.lastEvent;
  // No event follows the deleted last one, so the cursor becomes null.
  deleteEditedEvent(doc, doc.song.lastEvent);
  EXPECT_EQ(doc.player().playCursor.load(), nullptr);
}

// Several changes in one edit: a re-sort or a track deletion left the index out of step with
// the list, so a later insertion in the same edit was placed by the stale index.
TEST_F(Restructure, LaterInsertionsInTheSameEditFollowTheListNotAStaleIndex) {
  auto listTicks = [&] {
    std::vector<uint32_t> ticks;
    for (Event* e = doc.song.firstEvent; e; e = e->next()) ticks.push_back(e->tick);
    return ticks;
  };
  // A tempo event moved to track 3 at the same tick sorts behind the other tick-0 events.
  Event* tempo = addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 0, 1, 0x90, {1, 1});
  addEvent(doc.song, 0, 2, 0x90, {2, 1});
  Event* last = addEvent(doc.song, 100, 0, 0x90, {3, 1});
  settle(doc);
  // Only the track changes, from 0 to 3, at tick 0, so the list must be re-sorted; moved ends up
  // behind the track-1 and track-2 notes.
  Event* moved = copyEvent(tempo);
  moved->track = 3;
  applyEditedEvent(doc, tempo, moved);
  ASSERT_EQ(doc.song.lastEvent->prev(), moved);
  // last goes from tick 100 to 0 and, placed by the list, lands behind all three tick-0 events,
  // moved included.
  applyEditedEvent(doc, last, editedCopy(last, 0));
  EXPECT_EQ(doc.song.lastEvent->prev(), moved);  // behind every event already at tick 0
  EXPECT_EQ(doc.song.lastEvent->tick, 0u);

  clearSong(doc.song);
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  addEvent(doc.song, 10, 1, 0x90, {2, 1});
  addEvent(doc.song, 20, 0, 0x90, {3, 1});
  addEvent(doc.song, 30, 0, 0x90, {4, 1});
  settle(doc);
  // Deleting track 1 removes the tick-10 event; the two inserts follow with no settle, so they
  // must find their place from the list as it now is, between 20 and 30.
  deleteTracksKeepingCursor(doc, 1, 1);
  const uint8_t note[] = {60, 1};
  for (uint32_t tick : {21u, 22u})
    insertEventAtTick(doc.song, makeEvent(tick, 0, 0x90, 0, note, 2));
  EXPECT_EQ(listTicks(), (std::vector<uint32_t>{0, 20, 21, 22, 30}));
}

TEST_F(Restructure, InsertedTimingEventIsSortedAndRetimes) {
  addEvent(doc.song, 0, 1, 0x90, {1, 1});
  addEvent(doc.song, 96, 1, 0x90, {2, 1});
  settle(doc);
  Event* tempo = newEvent(3);
  tempo->tick = 0;
  tempo->timeMs = 0;
  tempo->track = 0;
  tempo->status = statusMeta;
  tempo->metaType = metaTempo;
  tempo->data()[0] = 0x0F;  // 1000000 us per quarter
  tempo->data()[1] = 0x42;
  tempo->data()[2] = 0x40;
  // The anchor is the last event, yet the tick-0 timing event goes to the front, and the note is
  // retimed: tick 96 at 1000000 us per quarter is 1000 ms.
  insertEditedEvent(doc, doc.song.lastEvent, tempo);
  EXPECT_EQ(doc.song.firstEvent, tempo);  // track 0 sorts first at tick 0
  EXPECT_EQ(doc.song.lastEvent->timeMs, 1000u);
}

TEST_F(Restructure, ChangeDivisionScalesTicksPositionAndMarks) {
  struct Case {
    int from, to;
    std::vector<uint32_t> ticks, expected;
  } cases[] = {
      {96, 480, {0, 3, 5, 96}, {0, 15, 25, 480}},
      {480, 96, {0, 3, 5, 480}, {0, 0, 1, 96}},
      {96, 8192, {0, 2000000}, {0, 170666666}},  // the product needs more than 32 bits
  };
  // Each tick scales as tick * to / from with the remainder dropped: 3 * 480 / 96 = 15, but 3 * 96
  // / 480 = 0.6 gives 0 and 5 * 96 / 480 gives 1. In the last case 2000000 * 8192 is about 1.6e10,
  // past 2^32, and divided by 96 gives 170666666.
  for (const Case& c : cases) {
    clearSong(doc.song);
    doc.song.division = static_cast<int16_t>(c.from);
    for (uint32_t tick : c.ticks) addEvent(doc.song, tick, 0, 0x90, {1, 1});
    settle(doc);
    // Position and marks are set to event ticks so that their scaled values can be compared with
    // the expected event ticks.
    doc.currentTick = c.ticks.back();
    doc.markFrom = c.ticks[1];
    doc.markThru = c.ticks.back();
    changeDivision(doc, c.to);
    std::vector<uint32_t> ticks;
    for (Event* e = doc.song.firstEvent; e; e = e->next()) ticks.push_back(e->tick);
    EXPECT_EQ(ticks, c.expected);
    EXPECT_EQ(doc.song.division, c.to);
    EXPECT_EQ(doc.currentTick, c.expected.back());
    EXPECT_EQ(doc.markFrom, c.expected[1]);
    EXPECT_EQ(doc.markThru, c.expected.back());
  }
  // A division of zero is refused: the song keeps 8192 from the last case.
  changeDivision(doc, 0);
  EXPECT_EQ(doc.song.division, 8192);
}

TEST_F(Restructure, ChangeDivisionOfAnSmpteSongDoesNotDivideByItsNegativeDivision) {
  doc.song.division = static_cast<int16_t>(0xE728);  // 25 fps, 40 ticks per frame
  addEvent(doc.song, 500, 0, 0x90, {1, 1});
  settle(doc);
  changeDivision(doc, 96);  // half a second was 500 ticks; now a quarter at 120 bpm, 96 ticks
  EXPECT_EQ(doc.song.firstEvent->tick, 96u);
  EXPECT_EQ(doc.song.division, 96);
}

TEST_F(Restructure, Format0KeepsOnlyTheFirstPortAndDropsNames) {
  for (int track = 0; track < 3; ++track)
    addEvent(doc.song, 0, track, statusMeta, {'n'}, metaTrackName);
  addEvent(doc.song, 0, 1, statusMeta, {3}, metaPort);
  addEvent(doc.song, 0, 2, statusMeta, {4}, metaPort);
  addEvent(doc.song, 5, 2, statusMeta, {'i'}, metaInstrumentName);
  addEvent(doc.song, 10, 2, 0x91, {60, 1});
  settle(doc);
  // The flag is set on track 0, the one that survives, to check that its entry is kept while the
  // others go.
  doc.song.tracks[0].flags = trackSelected;

  // After the change everything is on track 0; of the two port events only the first, port 3 from
  // track 1, remains, and the track and instrument names are gone.
  setFormat(doc, 0);
  EXPECT_EQ(doc.song.format, 0);
  EXPECT_EQ(doc.song.trackCount, 1);
  ASSERT_EQ(doc.song.tracks.size(), 1u);
  EXPECT_EQ(doc.song.tracks[0].flags, trackSelected);
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 FF 21 03", "0 10 91 00 3C 01"}));
}

TEST_F(Restructure, Format1SpreadsChannelsOverTracksWithPortEvents) {
  doc.song.format = 0;
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 0, 0, statusMeta, {0}, metaPort);
  addEvent(doc.song, 0, 0, statusMeta, {'x'}, metaTrackName);
  addEvent(doc.song, 10, 0, 0x90, {60, 1});
  addEvent(doc.song, 10, 0, 0x99, {36, 1});
  addEvent(doc.song, 20, 0, statusSysEx, {0x7E, 0xF7});
  settle(doc);

  // Channel 0 lands on track 2 and channel 9 on track 11, making twelve tracks. Tracks 1 to 11
  // each get a port event carrying the song's port 0 while the old one goes; tempo stays on track
  // 0, and the name and SysEx go to track 1.
  setFormat(doc, 1);
  EXPECT_EQ(doc.song.format, 1);
  EXPECT_EQ(doc.song.trackCount, 12);
  EXPECT_EQ(doc.song.tracks.size(), 12u);
  std::vector<std::string> expected;
  for (int t = 1; t <= 11; ++t) expected.push_back(std::to_string(t) + " 0 FF 21 00");
  expected.insert(expected.end(), {"0 0 FF 51 07 A1 20", "1 0 FF 03 78", "2 10 90 00 3C 01",
                                   "11 10 99 00 24 01", "1 20 F0 00 7E F7"});
  EXPECT_EQ(describeEvents(doc.song), expected);
}

TEST_F(Restructure, Format1WithoutPortUses255AndConductorOnlySongHasOneTrack) {
  doc.song.format = 0;
  addEvent(doc.song, 0, 0, 0x92, {60, 1});
  settle(doc);
  // With no port event the new port events carry 255; channel 2's note lands on track 4, so only
  // tracks 1 to 4 are made.
  setFormat(doc, 1);
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"1 0 FF 21 FF", "2 0 FF 21 FF", "3 0 FF 21 FF", "4 0 FF 21 FF",
                                      "4 0 92 00 3C 01"}));

  clearSong(doc.song);
  doc.song.format = 0;
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 0, 0, statusMeta, {4, 2, 24, 8}, metaTimeSignature);
  addEvent(doc.song, 5, 0, statusMeta, {'t'}, 0x01);
  settle(doc);
  // The song holds only tempo, time signature and text; they stay on the single conductor track,
  // so no channel tracks are added.
  setFormat(doc, 1);
  EXPECT_EQ(doc.song.trackCount, 1);
  EXPECT_EQ(doc.song.eventCount, 3u);
}

TEST_F(Restructure, FormatChangesOfASongWithoutTracksOnlySetTheFormat) {
  // A fresh document has no tracks; both format changes leave trackCount and eventCount at zero.
  setFormat(doc, 0);
  EXPECT_EQ(doc.song.format, 0);
  EXPECT_EQ(doc.song.trackCount, 0);
  setFormat(doc, 1);
  EXPECT_EQ(doc.song.format, 1);
  EXPECT_EQ(doc.song.trackCount, 0);
  EXPECT_EQ(doc.song.eventCount, 0u);
}

}  // namespace
}  // namespace duzidu
