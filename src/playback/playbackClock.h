// The playback thread's only time source: a millisecond clock, sleeping on it, and the due time an
// output gets for a clock value. Live play runs on the steady clock; a render drives its own clock
// with the audio it produces, and tests drive one by hand.
#pragma once

#include <chrono>
#include <cstdint>

#include "playback/midiOut.h"

namespace duzidu {

class PlaybackClock {
 public:
  virtual ~PlaybackClock() = default;
  // Milliseconds; any thread may read it.
  virtual uint32_t now() = 0;
  virtual void sleep(uint32_t ms) = 0;
  // When a message due at clock value `ms` is due for an output; 0 means at once.
  virtual MidiTime dueTime(uint32_t ms) const = 0;
  // false for a clock that follows work done rather than the wall clock (rendering to a file):
  // waiting on it is work, so the playback thread keeps the regular scheduling class.
  virtual bool realTime() const { return true; }
};

// Monotonic milliseconds from the clock's creation.
class SteadyPlaybackClock : public PlaybackClock {
 public:
  SteadyPlaybackClock() : origin_(std::chrono::steady_clock::now()) {}
  uint32_t now() override;
  void sleep(uint32_t ms) override;
  MidiTime dueTime(uint32_t ms) const override;
  // The steady clock's time at which now() read 0.
  std::chrono::steady_clock::time_point origin() const { return origin_; }

 private:
  std::chrono::steady_clock::time_point origin_;
};

}  // namespace duzidu
