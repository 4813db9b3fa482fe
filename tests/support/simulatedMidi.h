// Outputs and a clock in memory for tests: a clock that moves only when the test or a sleep moves
// it (or that follows real time), and outputs that log every message with the clock value it was
// sent at, its due time and the output it went to.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "playback/midiOutput.h"
#include "playback/playbackClock.h"

namespace duzidu {

// A clock the test drives: sleeping moves it by the time slept.
class DrivenClock : public PlaybackClock {
 public:
  // Moves the clock on.
  void advance(uint32_t ms);
  // From now on the clock follows real time and sleeping really sleeps.
  void followRealTime();
  // Called on the sleeping thread after each sleep, with the clock after it.
  std::function<void(uint32_t clock)> onSleep;
  uint32_t sleepCount() const;

  uint32_t now() override;
  void sleep(uint32_t ms) override;
  // Clock values as they are: a due time's milliseconds since the epoch are its clock value.
  MidiTime dueTime(uint32_t ms) const override;

 private:
  uint32_t nowLocked() const;

  mutable std::mutex mutex_;
  uint32_t clock_ = 0;
  uint32_t sleeps_ = 0;
  bool realTime_ = false;
  int64_t realTimeOrigin_ = 0;  // steady clock in ms at which clock_ was taken
};

class SimulatedMidi {
 public:
  // One message as it left: a channel message or a whole SysEx buffer.
  struct Sent {
    uint32_t clock;
    int output;  // the output's number, from 0 in the order they were added
    std::vector<uint8_t> bytes;
    bool sysEx;     // starts with a system status (a SysEx buffer, or escaped bytes that do)
    uint32_t send;  // the send call it belonged to, counted from 1
    uint32_t due;   // the clock value it was due at, 0: at once
  };

  DrivenClock clock;
  // Every output wants its messages this many ms before their due time.
  uint32_t leadMs = 0;

  // ---- configuration, before the set-up runs ----
  // Adds an output; returns its number.
  int addOutput(const std::string& name);
  // Gives the set-up a metronome output of this name (numbered after the ports), which wants its
  // messages `clickLeadMs` early.
  void addClickOutput(const std::string& name, uint32_t clickLeadMs = 0) {
    clickName_ = name;
    clickLeadMs_ = clickLeadMs;
  }
  // A name that another program's port already has.
  void takeName(const std::string& name) { takenNames_.insert(name); }
  // The nth opening of an output (counted from 1) fails.
  int failOpen = 0;
  // The outputs added, for a set-up.
  OutputChoice outputs();

  // From now on output `output` is lost for `why`.
  void loseOutput(int output, const char* why);

  // ---- what happened ----
  std::vector<Sent> sent() const;
  // "open 0 DIZova 2", "close 0", in order.
  std::vector<std::string> calls() const;

 private:
  class Out;
  friend class Out;

  mutable std::mutex mutex_;
  std::vector<std::string> names_;
  std::string clickName_;
  uint32_t clickLeadMs_ = 0;
  std::set<std::string> takenNames_;
  std::vector<std::string> calls_;
  std::vector<Sent> sent_;
  uint32_t sends_ = 0;
  int opens_ = 0;
  int lostOutput_ = -1;
  const char* lostWhy_ = nullptr;
};

}  // namespace duzidu
