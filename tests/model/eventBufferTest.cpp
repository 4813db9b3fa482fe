#include "model/eventBuffer.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(buffer->position, 65536u);
  for (Event* e = song.firstEvent; e; e = e->next())
    ASSERT_TRUE(appendEventRecord(buffer, *e, e->tick, e->track));
  EXPECT_EQ(buffer->position, 2u * 65536);  // capacity: one more 64 KiB step was needed
  EXPECT_EQ(buffer->used, sizeof(EventBuffer) + 3 * eventRecordFixedSize + 2 + 100000);
  finishEventBuffer(buffer);

  EXPECT_EQ(buffer->format, 1);
  EXPECT_EQ(buffer->trackCount, 3);
  EXPECT_EQ(buffer->division, 480);
  EXPECT_EQ(eventBufferRecordCount(buffer), 3u);
  EXPECT_EQ(describeBuffer(buffer), describeEvents(song));
  EXPECT_EQ(readEventRecord(buffer), nullptr);  // at the end
  freeEventBuffer(buffer);
}

TEST(EventBuffer, GrowthFailureLeavesTheBufferUsable) {
  GlobalStateGuard state;
  Song song;
  addEvent(song, 1, 0, 0x90, {60, 1});
  addSysEx(song, 2, 70000);
  setEventBufferMemoryLimit(65536);
  EventBuffer* buffer = createEventBuffer(1, 1, 96);
  ASSERT_TRUE(appendEventRecord(buffer, *song.firstEvent, 1, 0));
  EXPECT_FALSE(appendEventRecord(buffer, *song.lastEvent, 2, 0));
  finishEventBuffer(buffer);
  EXPECT_EQ(eventBufferRecordCount(buffer), 1u);
  freeEventBuffer(buffer);
}

}  // namespace
}  // namespace duzidu
