/*
 * Tests the ring that queues timed MIDI messages as an 8-byte header followed by their bytes. One
 * test sends messages through a small ring across many wraps and checks that a message too big for
 * the free space is refused whole. The other runs a producer thread against a consumer and checks
 * that every message arrives intact and in push order. Reading takes three calls in this order:
 * front for the header, copyFront for the bytes, then pop to free the space.
 */
#include "playback/messageRing.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace duzidu {
namespace {

// Returns an empty vector when the ring holds nothing; frame is written only when a message was
// taken.
std::vector<uint8_t> popFront(MessageRing& ring, uint32_t* frame = nullptr) {
  MessageRing::Header header;
  if (!ring.front(header)) return {};
  std::vector<uint8_t> bytes(header.length);
  ring.copyFront(bytes.data());
  ring.pop();
  if (frame) *frame = header.frame;
  return bytes;
}

TEST(MessageRing, MessagesComeOutWholeAndInOrderAcrossTheWrapAndAFullRingRefusesWhole) {
  MessageRing ring(64);  // 64 bytes: a header is 8
  const std::vector<uint8_t> note{0x90, 60, 100};
  for (int round = 0; round < 50; ++round) {  // the positions wrap many times
    // Each round pushes two messages and pops both, so the ring is empty again when every round
    // ends.
    ASSERT_TRUE(ring.push(round, note.data(), 3));
    ASSERT_TRUE(ring.push(MessageRing::atOnce, note.data(), 2));
    uint32_t frame;
    EXPECT_EQ(popFront(ring, &frame), note);
    EXPECT_EQ(frame, static_cast<uint32_t>(round));
    EXPECT_EQ(popFront(ring, &frame), (std::vector<uint8_t>{0x90, 60}));
    EXPECT_EQ(frame, MessageRing::atOnce);
  }
  std::vector<uint8_t> sysEx(40, 0x11);
  // 40 bytes plus an 8-byte header take 48 of the 64, so a second copy of the same size cannot
  // fit.
  EXPECT_TRUE(ring.push(1, sysEx.data(), 40));
  EXPECT_FALSE(ring.push(2, sysEx.data(), 40));  // no room for all of it: nothing is queued
  EXPECT_EQ(ring.count(), 1u);
  EXPECT_EQ(popFront(ring), sysEx);
  EXPECT_EQ(ring.count(), 0u);
  EXPECT_TRUE(popFront(ring).empty());
}

TEST(MessageRing, AConsumerThreadSeesEveryMessageOfAProducerThreadWholeAndInOrder) {
  MessageRing ring(1024);
  constexpr uint32_t total = 20000;
  std::thread producer([&] {
    for (uint32_t i = 0; i < total;) {
      // Byte 0 is the low byte of i and the length cycles through 1 to 5, so the consumer can
      // check each message against its own counter.
      uint8_t bytes[5] = {uint8_t(i), uint8_t(i >> 8), uint8_t(i >> 16), 0xAA, uint8_t(i)};
      if (ring.push(i, bytes, 1 + i % 5))
        ++i;
      else
        std::this_thread::yield();
    }
  });
  // The consumer takes everything, so the producer never waits forever on a full ring.
  uint32_t next = 0, wrong = 0;
  while (next < total) {
    MessageRing::Header header;
    if (!ring.front(header)) {
      std::this_thread::yield();
      continue;
    }
    uint8_t bytes[5] = {};
    // The bytes are copied only when they fit the local buffer; a longer message already fails the
    // length check.
    if (header.length <= 5) ring.copyFront(bytes);
    if (header.frame != next || header.length != 1 + next % 5 || bytes[0] != uint8_t(next))
      ++wrong;
    ring.pop();
    ++next;
  }
  producer.join();
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace duzidu
