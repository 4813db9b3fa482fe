/*
 * Implements a test clock whose time moves only when it is advanced or slept through, unless it is
 * switched to follow the steady clock. It also implements in-memory outputs that log into their
 * SimulatedMidi. Each Out keeps a reference to its SimulatedMidi and records opens, closes and
 * sent messages under that object's mutex. Tests read these back as copies through sent() and
 * calls(). Each outputs() call makes fresh outputs, numbered by position, with the click output
 * after the ports.
 */
#include "support/simulatedMidi.h"

#include <chrono>
#include <thread>

namespace duzidu {

namespace {

int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

uint32_t DrivenClock::nowLocked() const {
  if (!realTime_) return clock_;
  // In real-time mode the value is the clock at the switch plus the steady milliseconds since:
  // with clock_ 500 and 30 ms elapsed, this gives 530.
  return clock_ + static_cast<uint32_t>(steadyMs() - realTimeOrigin_);
}

void DrivenClock::advance(uint32_t ms) {
  std::lock_guard lock(mutex_);
  clock_ += ms;
}

void DrivenClock::followRealTime() {
  std::lock_guard lock(mutex_);
  realTimeOrigin_ = steadyMs();
  realTime_ = true;
}

uint32_t DrivenClock::sleepCount() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

uint32_t DrivenClock::now() {
  std::lock_guard lock(mutex_);
  return nowLocked();
}

void DrivenClock::sleep(uint32_t ms) {
  bool real;
  {
    std::lock_guard lock(mutex_);
    ++sleeps_;
    real = realTime_;
    if (!real) clock_ += ms;
  }
  if (real)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else  // let the test's thread in even while the driven time races ahead
    std::this_thread::yield();
  // onSleep gets the clock as read after the sleep, so in real-time mode it reflects the time
  // really spent, which can exceed ms.
  uint32_t after = now();
  if (onSleep) onSleep(after);
}

MidiTime DrivenClock::dueTime(uint32_t ms) const {
  // A zero delay maps to midiNow, meaning at once. Otherwise the clock value itself becomes
  // milliseconds since the epoch: 250 gives a MidiTime 250 ms past the epoch.
  return ms == 0 ? midiNow : MidiTime{} + std::chrono::milliseconds(ms);
}

class SimulatedMidi::Out : public MidiOut {
 public:
  Out(SimulatedMidi& midi, int number, std::string name, const uint32_t& leadMs)
      : midi_(midi), number_(number), name_(std::move(name)), leadMs_(leadMs) {}
  std::string name() const override { return name_; }
  bool open(const std::string& portName) override {
    std::lock_guard lock(midi_.mutex_);
    // opens_ counts attempts across all outputs, and the attempt that reaches failOpen returns
    // false without logging. With failOpen 0 the pre-incremented count never equals it, so no open
    // fails.
    if (++midi_.opens_ == midi_.failOpen) return false;
    midi_.calls_.push_back("open " + std::to_string(number_) + " " + portName);
    return true;
  }
  void close() override {
    std::lock_guard lock(midi_.mutex_);
    midi_.calls_.push_back("close " + std::to_string(number_));
  }
  bool send(const MidiBytes* messages, size_t count, MidiTime due) override {
    // The clock is read before midi_.mutex_ is taken, so the two mutexes are not held together
    // here.
    uint32_t clock = midi_.clock.now();
    auto dueMs = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(due.time_since_epoch()).count());
    std::lock_guard lock(midi_.mutex_);
    ++midi_.sends_;
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* bytes = messages[i].bytes;
      // All messages of one call share the clock value, the send number and the due time. sysEx
      // marks a first byte of 0xF0 or above.
      midi_.sent_.push_back({clock, number_,
                             std::vector<uint8_t>(bytes, bytes + messages[i].length),
                             bytes[0] >= 0xF0, midi_.sends_, dueMs});
    }
    return true;
  }
  std::chrono::milliseconds lead() const override {
    return std::chrono::milliseconds(leadMs_);
  }
  const char* lost() const override {
    std::lock_guard lock(midi_.mutex_);
    // Only one output is lost at a time: a later loseOutput replaces the earlier one, and the why
    // pointer is kept as given.
    return midi_.lostOutput_ == number_ ? midi_.lostWhy_ : nullptr;
  }

 private:
  SimulatedMidi& midi_;
  int number_;
  std::string name_;
  // A reference to a lead held in SimulatedMidi, so later changes to leadMs show in lead(). The
  // SimulatedMidi must outlive every Out.
  const uint32_t& leadMs_;
};

int SimulatedMidi::addOutput(const std::string& name) {
  names_.push_back(name);
  return static_cast<int>(names_.size()) - 1;
}

OutputChoice SimulatedMidi::outputs() {
  OutputChoice choice;
  // Ports take numbers 0 to n-1 in the order they were added. A named click output takes number n
  // and its own lead.
  for (size_t i = 0; i < names_.size(); ++i)
    choice.outputs.push_back(
        std::make_unique<Out>(*this, static_cast<int>(i), names_[i], leadMs));
  if (!clickName_.empty())
    choice.clicks =
        std::make_unique<Out>(*this, static_cast<int>(names_.size()), clickName_, clickLeadMs_);
  choice.nameTakenElsewhere = [this](const std::string& name) {
    return takenNames_.count(name) != 0;
  };
  return choice;
}

void SimulatedMidi::loseOutput(int output, const char* why) {
  std::lock_guard lock(mutex_);
  lostOutput_ = output;
  lostWhy_ = why;
}

std::vector<SimulatedMidi::Sent> SimulatedMidi::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<std::string> SimulatedMidi::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace duzidu
