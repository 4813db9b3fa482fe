/*
 * Checks the song model directly. Events made with addEvent or the allocation calls form a doubly
 * linked list, with firstEvent and lastEvent as its ends and eventCount as its length. sortEvents
 * orders the list by tick, compared as signed, then by track, keeping the list order of ties.
 * insertTracks and deleteTracks renumber events and shift the per-track entries. The link, replace
 * and remove calls keep head, tail and count. resizeEventData may move an event, so its return
 * value must replace the old pointer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/song.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

// Tied at tick 0, the track-0 event goes first and the two track-2 events keep the order they were
// added in.
TEST(Song, SortOrdersByTickThenTrackKeepingListOrderOfTies) {
  Song song;
  addEvent(song, 0, 2, 0x90, {60, 1});
  addEvent(song, 0, 0, 0x90, {61, 1});
  addEvent(song, 0, 2, 0x90, {62, 1});
  sortEvents(song);
  EXPECT_EQ(describeEvents(song),
            (std::vector<std::string>{"0 0 90 00 3D 01", "2 0 90 00 3C 01", "2 0 90 00 3E 01"}));
  EXPECT_EQ(song.firstEvent->prev(), nullptr);
  EXPECT_EQ(song.lastEvent->next(), nullptr);
  EXPECT_EQ(song.lastEvent->prev()->prev(), song.firstEvent);
}

TEST(Song, SortMergesTracksReadOneAfterAnother) {
  Song song;
  // Two tracks as the reader appends them, plus a run broken inside a track.
  for (uint32_t t : {0u, 10u, 20u, 30u}) addEvent(song, t, 0, 0x90, {1, 1});
  for (uint32_t t : {5u, 10u, 25u, 3u, 40u}) addEvent(song, t, 1, 0x90, {2, 1});
  addEvent(song, 10, 0, 0x80, {1, 0});
  sortEvents(song);
  std::vector<std::string> expected = {
      "0 0 90 00 01 01", "1 3 90 00 02 01", "1 5 90 00 02 01", "0 10 90 00 01 01",
      "0 10 80 00 01 00", "1 10 90 00 02 01", "0 20 90 00 01 01", "1 25 90 00 02 01",
      "0 30 90 00 01 01", "1 40 90 00 02 01"};
  EXPECT_EQ(describeEvents(song), expected);
  uint32_t count = 0;
  // Walking back from the tail checks the prev links the sort rebuilt.
  for (Event* e = song.lastEvent; e; e = e->prev()) ++count;
  EXPECT_EQ(count, song.eventCount);
}

TEST(Song, SortComparesTicksAsSignedNumbers) {
  Song song;
  addEvent(song, 5, 0, 0x90, {1, 1});
  // 0x80000000 is negative as a signed tick, so it sorts before 5.
  addEvent(song, 0x80000000u, 0, 0x90, {2, 1});
  sortEvents(song);
  EXPECT_EQ(song.firstEvent->tick, 0x80000000u);
}

TEST(Song, SortLeavesTinySongsAlone) {
  Song song;
  // An empty song and a one-event song pass through unchanged.
  sortEvents(song);
  Event* only = addEvent(song, 7, 0, 0x90, {1, 1});
  sortEvents(song);
  EXPECT_EQ(song.firstEvent, only);
  EXPECT_EQ(song.lastEvent, only);
}

TEST(Song, InsertTracksRenumbersEventsAndMovesEntries) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  addEvent(song, 0, 1, 0x90, {1, 1});
  addEvent(song, 0, 2, 0x90, {1, 1});
  song.tracks[1].flags = trackSelected;
  song.tracks[2].muted = 1;
  // Inserting two tracks at 1 moves old tracks 1 and 2, with their events, flags and muted state,
  // to 3 and 4. The new tracks 1 and 2 start cleared.
  insertTracks(song, 1, 2);
  ASSERT_EQ(song.trackCount, 5);
  ASSERT_EQ(song.tracks.size(), 5u);
  EXPECT_EQ(song.firstEvent->track, 0);
  EXPECT_EQ(song.firstEvent->next()->track, 3);
  EXPECT_EQ(song.lastEvent->track, 4);
  EXPECT_EQ(song.tracks[1].flags, 0u);
  EXPECT_EQ(song.tracks[2].muted, 0);
  EXPECT_EQ(song.tracks[3].flags, trackSelected);
  EXPECT_EQ(song.tracks[4].muted, 1);
}

TEST(Song, DeleteTracksRemovesEventsRenumbersAndRetimes) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  // 0x0F4240 is 1000000 µs per quarter note.
  addEvent(song, 0, 1, 0xFF, {0x0F, 0x42, 0x40}, 0x51);  // a tempo on the deleted track
  addEvent(song, 96, 2, 0x90, {1, 1});
  song.tracks[0].muted = 1;
  song.tracks[2].flags = trackSelected;
  deleteTracks(song, 1, 1);
  ASSERT_EQ(song.trackCount, 2);
  EXPECT_EQ(song.eventCount, 2u);
  EXPECT_EQ(song.lastEvent->track, 1);
  EXPECT_EQ(song.tracks[0].muted, 1);
  EXPECT_EQ(song.tracks[1].flags, trackSelected);
  // With that tempo gone, the default of 500000 µs per quarter applies. At division 96, tick 96 is
  // one quarter, 500 ms, where the deleted tempo gave 1000.
  EXPECT_EQ(song.lastEvent->timeMs, 500u);  // the default tempo again

  deleteTracks(song, 0, 2);
  EXPECT_EQ(song.trackCount, 0);
  EXPECT_TRUE(song.tracks.empty());
  EXPECT_EQ(song.eventCount, 0u);
  EXPECT_EQ(song.firstEvent, nullptr);
}

TEST(Song, LinkReplaceAndRemoveKeepHeadAndTail) {
  Song song;
  Event* a = newEvent(0);
  a->tick = 0;
  // Linking after nullptr puts the event at the head.
  linkEventAfter(song, nullptr, a);
  EXPECT_EQ(song.firstEvent, a);
  EXPECT_EQ(song.lastEvent, a);
  Event* b = newEvent(1);
  b->tick = 1;
  linkEventAfter(song, a, b);
  Event* c = newEvent(2);
  c->tick = 1;
  // The replacement takes the old event's place and the count stays the same.
  replaceEvent(song, b, c);
  EXPECT_EQ(song.lastEvent, c);
  EXPECT_EQ(a->next(), c);
  Event* d = newEvent(0);
  replaceEvent(song, a, d);
  EXPECT_EQ(song.firstEvent, d);
  EXPECT_EQ(c->prev(), d);
  EXPECT_EQ(song.eventCount, 2u);
  removeEvent(song, c);
  EXPECT_EQ(song.lastEvent, d);
  EXPECT_EQ(song.eventCount, 1u);
}

TEST(Song, ResizeKeepsBytesAndMovesOnlyWhenNeeded) {
  Event* e = newEvent(2);
  e->data()[0] = 0x12;
  e->data()[1] = 0x34;
  e->tick = 77;
  // Growing may move the event, so e takes the returned pointer; its bytes and tick come along.
  e = resizeEventData(e, 500);
  EXPECT_EQ(e->length, 500u);
  EXPECT_EQ(e->data()[0], 0x12);
  EXPECT_EQ(e->data()[1], 0x34);
  EXPECT_EQ(e->tick, 77u);
  e->data()[499] = 9;
  // Shrinking keeps the leading bytes.
  e = resizeEventData(e, 1);
  EXPECT_EQ(e->length, 1u);
  EXPECT_EQ(e->data()[0], 0x12);
  freeEvent(e);
}

// Events link by the handles of their pool blocks: blocks of every kind the pool makes (classes
// of 8 bytes, classes of powers of two, a slab of its own) must link, walk and index alike.
TEST(Song, EventsOfEveryBlockSizeLinkWalkAndIndex) {
  const std::vector<uint32_t> lengths = {0, 3, 4, 5, 484, 485, 3000, 5u << 20, 2};
  Song song;
  std::vector<Event*> made;
  for (uint32_t length : lengths) {
    Event* e = makeEvent(static_cast<uint32_t>(made.size()), 0, 0xF0, 0, nullptr, length);
    ASSERT_NE(e, nullptr);
    // Each event's data is filled with its position plus one, so a wrong link or index shows as a
    // wrong last byte.
    std::memset(e->data(), static_cast<int>(made.size()) + 1, length);
    appendEvent(song, e);
    made.push_back(e);
  }
  rebuildIndex(song);
  ASSERT_EQ(song.eventIndex.size(), made.size());
  const Event* previous = nullptr;
  size_t i = 0;
  for (const Event* e = song.firstEvent; e; previous = e, e = e->next(), ++i) {
    ASSERT_EQ(e, made[i]);
    EXPECT_EQ(e->prev(), previous);
    EXPECT_EQ(song.eventIndex[i], e);
    if (e->length) {
      EXPECT_EQ(e->data()[e->length - 1], i + 1) << e->length;
    }
  }
  EXPECT_EQ(i, made.size());
  EXPECT_EQ(song.eventIndex.back(), song.lastEvent);

  // A copy grown into a slab of its own takes the place of the original in the list.
  Event* grown = resizeEventData(copyEvent(made[1]), 6u << 20);
  ASSERT_NE(grown, nullptr);
  replaceEvent(song, made[1], grown);
  EXPECT_EQ(song.firstEvent->next(), grown);
  EXPECT_EQ(grown->next()->prev(), grown);
  EXPECT_EQ(grown->data()[2], 2);
  // Removing the 5 MiB event relinks its neighbours, made[6] and made[8].
  removeEvent(song, made[7]);
  EXPECT_EQ(made[6]->next(), made[8]);
  EXPECT_EQ(made[8]->prev(), made[6]);
}

TEST(Song, ClearAlwaysLeavesTheNewSongState) {
  Song song;
  song.format = 0;
  song.division = 480;
  song.warnings = BadChunk;
  song.flags = songBusy;
  addEvent(song, 0, 3, 0x90, {1, 1});
  uint8_t chunk[9] = {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 7};
  appendExtraChunk(song, newExtraChunk(chunk, sizeof chunk));
  rebuildIndex(song);
  // After clearing, the song matches a new one: format 1, division 96, and no tracks, events,
  // chunks, index, warnings or flags.
  clearSong(song);
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.division, 96);
  EXPECT_EQ(song.trackCount, 0);
  EXPECT_EQ(song.eventCount, 0u);
  EXPECT_EQ(song.warnings, 0u);
  EXPECT_EQ(song.flags, 0u);
  EXPECT_EQ(song.firstChunk, nullptr);
  EXPECT_TRUE(song.eventIndex.empty());
  EXPECT_TRUE(song.tracks.empty());
}

}  // namespace
}  // namespace duzidu
