/*
 * Builds songs with test helpers, copies their events into an event buffer one record at a time,
 * and checks how the buffer grows, its header fields, its record count and what reads back. The
 * calls go in a fixed order: createEventBuffer, then appendEventRecord for each event, then
 * finishEventBuffer before the buffer is counted or read, and freeEventBuffer last. One test caps
 * the memory so that a growth step fails. Another test swaps the buffer's records with the events
 * inside a song's own blocks, and then swaps them back.
 */
#include "model/eventBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::addSysEx;
using test::describeBuffer;
using test::describeEvents;

TEST(EventBuffer, GrowsInStepsAndReadsBackEveryRecord) {
  Song song;
  addEvent(song, 5, 1, 0x90, {60, 100});
  addSysEx(song, 6, 100000);
  addEvent(song, 7, 2, statusMeta, {}, metaTrackName);  // no data bytes

  EventBuffer* buffer = createEventBuffer(1, 3, 480);
  ASSERT_NE(buffer, nullptr);
  // Before finishing, position holds the capacity, which starts at one 64 KiB step.
  EXPECT_EQ(buffer->position, 65536u);
  for (Event* e = song.firstEvent; e; e = e->next())
    ASSERT_TRUE(appendEventRecord(buffer, *e, e->tick, e->track));
  // The header, three fixed parts and 100002 data bytes go past 65536 but stay within 131072, so
  // exactly one more step is taken.
  EXPECT_EQ(buffer->position, 2u * 65536);  // capacity: one more 64 KiB step was needed
  // Worked count: the note has 2 data bytes, the SysEx has 100000 and the track-name meta has
  // none, plus one fixed part per record.
  EXPECT_EQ(buffer->used, sizeof(EventBuffer) + 3 * eventRecordFixedSize + 2 + 100000);
  finishEventBuffer(buffer);

  EXPECT_EQ(buffer->format, 1);
  EXPECT_EQ(buffer->trackCount, 3);
  EXPECT_EQ(buffer->division, 480);
  EXPECT_EQ(eventBufferRecordCount(buffer), 3u);
  // Records read back in append order, with the tick and track that were passed to
  // appendEventRecord.
  EXPECT_EQ(describeBuffer(buffer), describeEvents(song));
  // describeBuffer has already read every record, so the read cursor stands past the third one.
  EXPECT_EQ(readEventRecord(buffer), nullptr);  // at the end
  freeEventBuffer(buffer);
}

TEST(EventBuffer, GrowthFailureLeavesTheBufferUsable) {
  GlobalStateGuard state;
  Song song;
  addEvent(song, 1, 0, 0x90, {60, 1});
  addSysEx(song, 2, 70000);
  // The limit equals the first capacity, so the 70000-byte SysEx needs a step that the limit
  // forbids; the note record fits without one.
  setEventBufferMemoryLimit(65536);
  EventBuffer* buffer = createEventBuffer(1, 1, 96);
  ASSERT_TRUE(appendEventRecord(buffer, *song.firstEvent, 1, 0));
  EXPECT_FALSE(appendEventRecord(buffer, *song.lastEvent, 2, 0));
  finishEventBuffer(buffer);
  // The failed append left no partial record behind, so finishing and counting still see only the
  // note.
  EXPECT_EQ(eventBufferRecordCount(buffer), 1u);
  freeEventBuffer(buffer);
}

// Records of equal length trade places with the events inside the events' own blocks; a record
// whose length differs (even one that would fit the block, 3 bytes for 2) stops the swap, and what
// was swapped before it goes back.
TEST(EventBuffer, SwapsRecordsOfEqualLengthInPlaceAndRefusesOthers) {
  // Both songs get the same four events, except that the last meta's data is 2 or 3 bytes long.
  auto fill = [](Song& song, uint8_t lastLength) {
    addEvent(song, 0, 0, statusMeta, {'a', 'b', 'c', 'd', 'e'}, metaTrackName);
    addEvent(song, 5, 1, 0x90, {60, 100});
    addSysEx(song, 6, 600);
    if (lastLength == 2) addEvent(song, 9, 2, statusMeta, {1, 2}, 0x7F);
    else addEvent(song, 9, 2, statusMeta, {1, 2, 3}, 0x7F);
  };
  Song song;
  fill(song, 2);
  rebuildIndex(song);
  // Times are tied to the tick, so the check below can tell whether a time stayed with its block
  // or moved with a record.
  for (Event* e = song.firstEvent; e; e = e->next()) e->timeMs = 1000 + e->tick;
  const std::vector<std::string> own = describeEvents(song);

  for (uint8_t lastLength : {2, 3}) {
    SCOPED_TRACE(lastLength);
    Song other;
    fill(other, lastLength);
    for (Event* e = other.firstEvent; e; e = e->next()) {
      // Every tick moves 100 on and every data byte is flipped by 0x5A, so each swapped field
      // differs from the song's own.
      e->tick += 100;
      for (uint32_t i = 0; i < e->length; ++i) e->data()[i] ^= 0x5A;
    }
    EventBuffer* records = createEventBuffer(1, 3, 96);
    for (Event* e = other.firstEvent; e; e = e->next())
      ASSERT_TRUE(appendEventRecord(records, *e, e->tick, e->track));
    finishEventBuffer(records);
    // The block addresses are kept so the test can prove that the swap moved contents and not the
    // events themselves.
    std::vector<Event*> blocks(song.eventIndex.begin(), song.eventIndex.end());

    // The 3-byte case fails only at the last record, so the three swaps made before it must be
    // undone.
    const bool swapped = swapEventRecords(song.firstEvent, song.eventCount, records);
    EXPECT_EQ(swapped, lastLength == 2);
    EXPECT_EQ(describeEvents(song), swapped ? describeEvents(other) : own);
    EXPECT_EQ(describeBuffer(records), swapped ? own : describeEvents(other));
    // Every event keeps its block, links, place and time.
    ASSERT_EQ(song.eventCount, blocks.size());
    uint32_t i = 0;
    for (Event* e = song.firstEvent; e; e = e->next(), ++i) {
      EXPECT_EQ(e, blocks[i]);
      EXPECT_EQ(e->prev(), i ? blocks[i - 1] : nullptr);
      EXPECT_EQ(e->index, i);
      // timeMs is not part of a record: after a swap it keeps the old value, which is 100 less
      // than 1000 plus the new tick.
      EXPECT_EQ(e->timeMs, 1000 + e->tick - (swapped ? 100 : 0));
    }
    if (swapped) {
      // The buffer now holds the song's old records, so a second swap puts them back.
      EXPECT_TRUE(swapEventRecords(song.firstEvent, song.eventCount, records));
    }
    EXPECT_EQ(describeEvents(song), own);
    freeEventBuffer(records);
  }
}

}  // namespace
}  // namespace duzidu
