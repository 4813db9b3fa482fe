// A lock-free queue of complete timestamped messages from an input's thread (one producer) to
// the window thread (one consumer): the input never waits for the window. A message is published
// whole; nothing allocates on the producer's side after construction.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "playback/midiIn.h"

namespace duzidu {

struct TimedMessage {
  MidiTime time;
  std::vector<uint8_t> bytes;
};

class ArrivalQueue {
 public:
  // Room for `capacityBytes` (rounded up to a power of two) of headers and bytes.
  explicit ArrivalQueue(size_t capacityBytes = size_t{1} << 20);

  // Producer: false, and nothing queued, when the whole message does not fit.
  bool push(const MidiArrival& arrival);
  // Consumer: the oldest message into `message`; false when the queue is empty.
  bool pop(TimedMessage& message);
  // Messages refused for want of room.
  size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Header {
    int64_t nanos;  // since the steady clock's epoch
    uint32_t length;
  };
  void copyIn(size_t at, const void* from, size_t length);
  void copyOut(size_t at, void* to, size_t length) const;

  size_t capacity_;
  std::unique_ptr<uint8_t[]> buffer_;
  std::atomic<size_t> head_{0};  // consumer's
  std::atomic<size_t> tail_{0};  // producer's
  std::atomic<size_t> dropped_{0};
};

}  // namespace duzidu
