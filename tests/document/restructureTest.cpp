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

void settle() {
  retimeSong(currentSong);
  rebuildIndex(currentSong);
}

Event* editedCopy(const Event* event, uint32_t tick) {
  Event* copy = copyEvent(event);
  copy->tick = tick;
  return copy;
}

class Restructure : public ::testing::Test {
 protected:
  GlobalStateGuard state;
};

TEST_F(Restructure, EditedEventKeepsItsRowOrMovesBehindEventsAtItsNewTick) {
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  Event* middle = addEvent(currentSong, 10, 0, 0x90, {2, 1});
  addEvent(currentSong, 10, 0, 0x90, {3, 1});
  addEvent(currentSong, 20, 0, 0x90, {4, 1});
  addEvent(currentSong, 20, 0, 0x90, {5, 1});
  settle();

  Event* same = editedCopy(middle, 10);
  same->data[0] = 9;
  applyEditedEvent(middle, same);
  EXPECT_EQ(currentSong.firstEvent->next, same);

  Event* moved = editedCopy(same, 20);
  moved->timeMs = 12345;  // recomputed by the insertion
  applyEditedEvent(same, moved);
  EXPECT_EQ(currentSong.lastEvent, moved);
  EXPECT_EQ(currentSong.eventCount, 5u);
  EXPECT_EQ(moved->timeMs, currentSong.lastEvent->prev->timeMs);
}

TEST_F(Restructure, TempoTurnedIntoTextRetimesLaterEvents) {
  addEvent(currentSong, 0, 0, statusMeta, {0x03, 0xD0, 0x90}, metaTempo);  // 250000 us
  addEvent(currentSong, 96, 0, 0x90, {60, 1});
  settle();
  EXPECT_EQ(currentSong.lastEvent->timeMs, 250u);

  Event* text = newEvent(1);
  text->tick = 0;
  text->timeMs = 0;
  text->track = 0;
  text->status = statusMeta;
  text->metaType = 0x01;
  text->data[0] = 'a';
  applyEditedEvent(currentSong.firstEvent, text);
  EXPECT_EQ(currentSong.lastEvent->timeMs, 500u);  // back to the default tempo
}

TEST_F(Restructure, PlayCursorMovesOffARemovedOrReplacedEvent) {
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  Event* b = addEvent(currentSong, 10, 0, 0x90, {2, 1});
  Event* c = addEvent(currentSong, 20, 0, 0x90, {3, 1});
  Event* d = addEvent(currentSong, 30, 1, 0x90, {4, 1});
  addEvent(currentSong, 40, 0, 0x90, {5, 1});
  settle();
  programPlayer().resumePending = true;

  programPlayer().playCursor = b;
  deleteEditedEvent(b);
  EXPECT_EQ(programPlayer().playCursor.load(), c);  // resumes at the following event

  Event* replacement = editedCopy(c, 25);
  applyEditedEvent(c, replacement);
  EXPECT_EQ(programPlayer().playCursor.load(), replacement);

  programPlayer().playCursor = d;
  deleteTracksKeepingCursor(currentSong, 1, 1);
  EXPECT_EQ(programPlayer().playCursor.load()->tick, 40u);

  programPlayer().playCursor = currentSong.lastEvent;
  deleteEditedEvent(currentSong.lastEvent);
  EXPECT_EQ(programPlayer().playCursor.load(), nullptr);
}

// Several changes in one edit: a re-sort or a track deletion left the index out of step with
// the list, so a later insertion in the same edit was placed by the stale index.
TEST_F(Restructure, LaterInsertionsInTheSameEditFollowTheListNotAStaleIndex) {
  auto listTicks = [] {
    std::vector<uint32_t> ticks;
    for (Event* e = currentSong.firstEvent; e; e = e->next) ticks.push_back(e->tick);
    return ticks;
  };
  // A tempo event moved to track 3 at the same tick sorts behind the other tick-0 events.
  Event* tempo = addEvent(currentSong, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(currentSong, 0, 1, 0x90, {1, 1});
  addEvent(currentSong, 0, 2, 0x90, {2, 1});
  Event* last = addEvent(currentSong, 100, 0, 0x90, {3, 1});
  settle();
  Event* moved = copyEvent(tempo);
  moved->track = 3;
  applyEditedEvent(tempo, moved);
  ASSERT_EQ(currentSong.lastEvent->prev, moved);
  applyEditedEvent(last, editedCopy(last, 0));
  EXPECT_EQ(currentSong.lastEvent->prev, moved);  // behind every event already at tick 0
  EXPECT_EQ(currentSong.lastEvent->tick, 0u);

  clearSong(currentSong);
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  addEvent(currentSong, 10, 1, 0x90, {2, 1});
  addEvent(currentSong, 20, 0, 0x90, {3, 1});
  addEvent(currentSong, 30, 0, 0x90, {4, 1});
  settle();
  deleteTracksKeepingCursor(currentSong, 1, 1);
  const uint8_t note[] = {60, 1};
  for (uint32_t tick : {21u, 22u}) insertEventAtTick(currentSong, makeEvent(tick, 0, 0x90, 0, note, 2));
  EXPECT_EQ(listTicks(), (std::vector<uint32_t>{0, 20, 21, 22, 30}));
}

TEST_F(Restructure, InsertedTimingEventIsSortedAndRetimes) {
  addEvent(currentSong, 0, 1, 0x90, {1, 1});
  addEvent(currentSong, 96, 1, 0x90, {2, 1});
  settle();
  Event* tempo = newEvent(3);
  tempo->tick = 0;
  tempo->timeMs = 0;
  tempo->track = 0;
  tempo->status = statusMeta;
  tempo->metaType = metaTempo;
  tempo->data[0] = 0x0F;  // 1000000 us per quarter
  tempo->data[1] = 0x42;
  tempo->data[2] = 0x40;
  insertEditedEvent(currentSong.lastEvent, tempo);
  EXPECT_EQ(currentSong.firstEvent, tempo);  // track 0 sorts first at tick 0
  EXPECT_EQ(currentSong.lastEvent->timeMs, 1000u);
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
  for (const Case& c : cases) {
    clearSong(currentSong);
    currentSong.division = static_cast<int16_t>(c.from);
    for (uint32_t tick : c.ticks) addEvent(currentSong, tick, 0, 0x90, {1, 1});
    settle();
    currentTick = c.ticks.back();
    markFrom = c.ticks[1];
    markThru = c.ticks.back();
    changeDivision(c.to);
    std::vector<uint32_t> ticks;
    for (Event* e = currentSong.firstEvent; e; e = e->next) ticks.push_back(e->tick);
    EXPECT_EQ(ticks, c.expected);
    EXPECT_EQ(currentSong.division, c.to);
    EXPECT_EQ(currentTick, c.expected.back());
    EXPECT_EQ(markFrom, c.expected[1]);
    EXPECT_EQ(markThru, c.expected.back());
  }
  changeDivision(0);
  EXPECT_EQ(currentSong.division, 8192);
}

TEST_F(Restructure, ChangeDivisionOfAnSmpteSongDoesNotDivideByItsNegativeDivision) {
  currentSong.division = static_cast<int16_t>(0xE728);  // 25 fps, 40 ticks per frame
  addEvent(currentSong, 500, 0, 0x90, {1, 1});
  settle();
  changeDivision(96);  // half a second was 500 ticks; now a quarter at 120 bpm, 96 ticks
  EXPECT_EQ(currentSong.firstEvent->tick, 96u);
  EXPECT_EQ(currentSong.division, 96);
}

TEST_F(Restructure, Format0KeepsOnlyTheFirstPortAndDropsNames) {
  for (int track = 0; track < 3; ++track)
    addEvent(currentSong, 0, track, statusMeta, {'n'}, metaTrackName);
  addEvent(currentSong, 0, 1, statusMeta, {3}, metaPort);
  addEvent(currentSong, 0, 2, statusMeta, {4}, metaPort);
  addEvent(currentSong, 5, 2, statusMeta, {'i'}, metaInstrumentName);
  addEvent(currentSong, 10, 2, 0x91, {60, 1});
  settle();
  currentSong.tracks[0].flags = trackSelected;

  setFormat(0);
  EXPECT_EQ(currentSong.format, 0);
  EXPECT_EQ(currentSong.trackCount, 1);
  ASSERT_EQ(currentSong.tracks.size(), 1u);
  EXPECT_EQ(currentSong.tracks[0].flags, trackSelected);
  EXPECT_EQ(describeEvents(currentSong),
            (std::vector<std::string>{"0 0 FF 21 03", "0 10 91 00 3C 01"}));
}

TEST_F(Restructure, Format1SpreadsChannelsOverTracksWithPortEvents) {
  currentSong.format = 0;
  addEvent(currentSong, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(currentSong, 0, 0, statusMeta, {0}, metaPort);
  addEvent(currentSong, 0, 0, statusMeta, {'x'}, metaTrackName);
  addEvent(currentSong, 10, 0, 0x90, {60, 1});
  addEvent(currentSong, 10, 0, 0x99, {36, 1});
  addEvent(currentSong, 20, 0, statusSysEx, {0x7E, 0xF7});
  settle();

  setFormat(1);
  EXPECT_EQ(currentSong.format, 1);
  EXPECT_EQ(currentSong.trackCount, 12);
  EXPECT_EQ(currentSong.tracks.size(), 12u);
  std::vector<std::string> expected;
  for (int t = 1; t <= 11; ++t) expected.push_back(std::to_string(t) + " 0 FF 21 00");
  expected.insert(expected.end(), {"0 0 FF 51 07 A1 20", "1 0 FF 03 78", "2 10 90 00 3C 01",
                                   "11 10 99 00 24 01", "1 20 F0 00 7E F7"});
  EXPECT_EQ(describeEvents(currentSong), expected);
}

TEST_F(Restructure, Format1WithoutPortUses255AndConductorOnlySongHasOneTrack) {
  currentSong.format = 0;
  addEvent(currentSong, 0, 0, 0x92, {60, 1});
  settle();
  setFormat(1);
  EXPECT_EQ(describeEvents(currentSong),
            (std::vector<std::string>{"1 0 FF 21 FF", "2 0 FF 21 FF", "3 0 FF 21 FF", "4 0 FF 21 FF",
                                      "4 0 92 00 3C 01"}));

  clearSong(currentSong);
  currentSong.format = 0;
  addEvent(currentSong, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(currentSong, 0, 0, statusMeta, {4, 2, 24, 8}, metaTimeSignature);
  addEvent(currentSong, 5, 0, statusMeta, {'t'}, 0x01);
  settle();
  setFormat(1);
  EXPECT_EQ(currentSong.trackCount, 1);
  EXPECT_EQ(currentSong.eventCount, 3u);
}

TEST_F(Restructure, FormatChangesOfASongWithoutTracksOnlySetTheFormat) {
  setFormat(0);
  EXPECT_EQ(currentSong.format, 0);
  EXPECT_EQ(currentSong.trackCount, 0);
  setFormat(1);
  EXPECT_EQ(currentSong.format, 1);
  EXPECT_EQ(currentSong.trackCount, 0);
  EXPECT_EQ(currentSong.eventCount, 0u);
}

}  // namespace
}  // namespace duzidu
