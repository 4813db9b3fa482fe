// A lock-free queue of complete timestamped MIDI messages from one producer thread (the playback
// thread) to one consumer (an output's real-time callback). A message is published whole, its
// header and bytes at once, so the consumer never sees a part of one; nothing allocates after
// construction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace duzidu {

class MessageRing {
 public:
  // A frame value that means "as soon as possible, after what is queued before it".
  static constexpr uint32_t atOnce = UINT32_MAX;

  struct Header {
    uint32_t frame;
    uint32_t length;
  };

  // Room for `capacityBytes` (rounded up to a power of two) of headers and bytes.
  explicit MessageRing(size_t capacityBytes);

  // Producer: false, and nothing queued, when the whole message does not fit.
  bool push(uint32_t frame, const uint8_t* bytes, uint32_t length);

  // Consumer: the oldest message's header; false when the queue is empty.
  bool front(Header& header) const;
  // Consumer: copies the oldest message's bytes (front's length) to `out`.
  void copyFront(uint8_t* out) const;
  // Consumer: removes the oldest message.
  void pop();

  // Messages queued; either side may ask.
  size_t count() const {
    // Popped first: it can only have grown less than pushed since.
    size_t popped = popped_.load(std::memory_order_acquire);
    return pushed_.load(std::memory_order_acquire) - popped;
  }

 private:
  void copyOut(size_t at, uint8_t* out, size_t length) const;

  size_t capacity_;
  std::unique_ptr<uint8_t[]> buffer_;
  // Byte positions counted from the start, never wrapped: the difference is what is queued.
  std::atomic<size_t> head_{0};  // consumer's
  std::atomic<size_t> tail_{0};  // producer's
  std::atomic<size_t> pushed_{0};
  std::atomic<size_t> popped_{0};
};

}  // namespace duzidu
