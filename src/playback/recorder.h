// The input side of real-time recording: while armed, every arrival goes through a lock-free
// queue (the input's thread never waits); the window thread collects them and, at the stop,
// places them in the song's time as the playback that ran played it, pass by pass when it looped.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "playback/arrivalQueue.h"
#include "playback/midiIn.h"

namespace duzidu {

// Where the song's time ran while recording: `startMs` (song time) sounded at `songStart`, and
// with loopThruMs > loopFromMs, on reaching loopThruMs the song went on from loopFromMs again.
struct TakeClock {
  MidiTime songStart;
  uint32_t startMs = 0;
  uint32_t loopFromMs = 0;
  uint32_t loopThruMs = 0;
};

// The pass (0 first) and song time an arrival at `time` belongs to. What came before the start
// (during a count-in) belongs to the start.
struct TakePlace {
  uint32_t pass;
  uint32_t ms;
};
TakePlace placeInTake(const TakeClock& clock, MidiTime time);

struct RecordedMessage {
  uint32_t ms;  // song time
  std::vector<uint8_t> bytes;
};

// One pass of a take: what arrived in it, in order, and the song time it ended at.
struct TakePass {
  std::vector<RecordedMessage> messages;
  uint32_t endMs = 0;
};

class Recorder {
 public:
  // ---- the input's thread ----
  // Queues the arrival while armed; drops it otherwise. Never blocks.
  void receive(const MidiArrival& arrival);

  // ---- the window thread ----
  // Keeps arrivals from now on; what was kept before is forgotten.
  void arm();
  void disarm() { armed_.store(false, std::memory_order_release); }
  bool armed() const { return armed_.load(std::memory_order_acquire); }
  // When arm() was called.
  MidiTime armedAt() const { return armedAt_; }
  // Takes what has queued (call it now and then while recording, so the queue never fills).
  void collect();
  // Everything kept since arm(), placed by `clock` and split into its passes (empty passes
  // left out), the last ending at `stopTime`; a pass that looped ends at loopThruMs.
  std::vector<TakePass> passes(const TakeClock& clock, MidiTime stopTime);
  // Arrivals lost for want of room in the queue.
  size_t dropped() const { return queue_.dropped(); }

  // Where the recording's song time runs; set by whoever starts it (window thread only).
  TakeClock clock;

 private:
  ArrivalQueue queue_;
  std::vector<TimedMessage> kept_;
  std::atomic<bool> armed_{false};
  MidiTime armedAt_{};
};

}  // namespace duzidu
