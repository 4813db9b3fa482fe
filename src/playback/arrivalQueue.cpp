/*
 * Each message is stored in a byte ring as a fixed Header (nanoseconds and length) followed by its
 * bytes, written at tail_ and read from head_. Both indices only grow, and masking with capacity_
 * - 1 maps them into the buffer. tail - head is the number of bytes in use, even after size_t
 * wraps around.
 */
#include "playback/arrivalQueue.h"

#include <algorithm>
#include <cstring>

namespace duzidu {

// Doubling from 64 keeps the capacity a power of two, which the masking needs: 1000 bytes gives
// 1024.
ArrivalQueue::ArrivalQueue(size_t capacityBytes) : capacity_(64) {
  while (capacity_ < capacityBytes) capacity_ *= 2;
  buffer_ = std::make_unique<uint8_t[]>(capacity_);
}

void ArrivalQueue::copyIn(size_t at, const void* from, size_t length) {
  size_t offset = at & (capacity_ - 1);
  // With capacity 1024, offset 1020 and length 12, four bytes go at the end and eight at the
  // start; when nothing wraps, the second copy moves zero bytes.
  size_t first = std::min(length, capacity_ - offset);
  std::memcpy(&buffer_[offset], from, first);
  std::memcpy(&buffer_[0], static_cast<const uint8_t*>(from) + first, length - first);
}

void ArrivalQueue::copyOut(size_t at, void* to, size_t length) const {
  size_t offset = at & (capacity_ - 1);
  size_t first = std::min(length, capacity_ - offset);
  std::memcpy(to, &buffer_[offset], first);
  std::memcpy(static_cast<uint8_t*>(to) + first, &buffer_[0], length - first);
}

bool ArrivalQueue::push(const MidiArrival& arrival) {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  // This acquire pairs with pop's release of head_, so space still being read is never
  // overwritten.
  const size_t head = head_.load(std::memory_order_acquire);
  const size_t needed = sizeof(Header) + arrival.length;
  if (arrival.length > UINT32_MAX || capacity_ - (tail - head) < needed) {
    dropped_.fetch_add(1, std::memory_order_relaxed);
    return false;
  }
  Header header{std::chrono::duration_cast<std::chrono::nanoseconds>(
                    arrival.time.time_since_epoch())
                    .count(),
                static_cast<uint32_t>(arrival.length)};
  copyIn(tail, &header, sizeof header);
  if (arrival.length > 0) copyIn(tail + sizeof header, arrival.bytes, arrival.length);
  // One release store publishes header and bytes together.
  tail_.store(tail + needed, std::memory_order_release);
  return true;
}

bool ArrivalQueue::pop(TimedMessage& message) {
  const size_t head = head_.load(std::memory_order_relaxed);
  // This acquire pairs with push's release store, so the header and bytes read below are complete.
  if (tail_.load(std::memory_order_acquire) == head) return false;
  Header header;
  copyOut(head, &header, sizeof header);
  message.time = MidiTime(std::chrono::duration_cast<MidiTime::duration>(
      std::chrono::nanoseconds(header.nanos)));
  message.bytes.resize(header.length);
  if (header.length > 0) copyOut(head + sizeof header, message.bytes.data(), header.length);
  // head_ moves only after the copy, so the producer cannot reuse the space too early.
  head_.store(head + sizeof header + header.length, std::memory_order_release);
  return true;
}

}  // namespace duzidu
