/*
 * Implements the one-producer, one-consumer ring. push copies a header and then its bytes at the
 * tail, splitting either one across the buffer's end when it reaches past it. The consumer reads
 * the oldest header with front, reads its bytes with copyFront, and frees both with pop. Positions
 * only grow and are masked with capacity minus one, which relies on the power-of-two capacity.
 */
#include "playback/messageRing.h"

#include <algorithm>
#include <cstring>

namespace duzidu {

// Doubling from 64 makes the capacity a power of two of at least 64: asking for 100 bytes gives
// 128.
MessageRing::MessageRing(size_t capacityBytes) : capacity_(64) {
  while (capacity_ < capacityBytes) capacity_ *= 2;
  buffer_ = std::make_unique<uint8_t[]>(capacity_);
}

bool MessageRing::push(uint32_t frame, const uint8_t* bytes, uint32_t length) {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  const size_t head = head_.load(std::memory_order_acquire);
  const size_t needed = sizeof(Header) + length;
  // tail minus head is what is queued, so the room left is the capacity minus that.
  if (capacity_ - (tail - head) < needed) return false;
  Header header{frame, length};
  auto copyIn = [&](size_t at, const void* from, size_t n) {
    size_t offset = at & (capacity_ - 1);
    size_t first = std::min(n, capacity_ - offset);
    std::memcpy(&buffer_[offset], from, first);
    std::memcpy(&buffer_[0], static_cast<const uint8_t*>(from) + first, n - first);
  };
  copyIn(tail, &header, sizeof header);
  if (length > 0) copyIn(tail + sizeof header, bytes, length);
  // One release store publishes header and bytes together.
  tail_.store(tail + needed, std::memory_order_release);
  pushed_.fetch_add(1, std::memory_order_release);
  return true;
}

void MessageRing::copyOut(size_t at, uint8_t* out, size_t length) const {
  size_t offset = at & (capacity_ - 1);
  size_t first = std::min(length, capacity_ - offset);
  std::memcpy(out, &buffer_[offset], first);
  std::memcpy(out + first, &buffer_[0], length - first);
}

bool MessageRing::front(Header& header) const {
  const size_t head = head_.load(std::memory_order_relaxed);
  if (tail_.load(std::memory_order_acquire) == head) return false;
  copyOut(head, reinterpret_cast<uint8_t*>(&header), sizeof header);
  return true;
}

void MessageRing::copyFront(uint8_t* out) const {
  Header header;
  if (!front(header)) return;
  copyOut(head_.load(std::memory_order_relaxed) + sizeof header, out, header.length);
}

void MessageRing::pop() {
  Header header;
  if (!front(header)) return;
  head_.store(head_.load(std::memory_order_relaxed) + sizeof header + header.length,
              std::memory_order_release);
  popped_.fetch_add(1, std::memory_order_release);
}

}  // namespace duzidu
