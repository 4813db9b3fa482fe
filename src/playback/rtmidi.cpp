/*
 * Holds the one process-wide pointer to the MIDI subsystem in use and a fallback subsystem that
 * stands for a machine without one. The pointer starts at the fallback, and setRtmidi puts it back
 * there when given null, so rtmidi() always has an object to return. The fallback fails every
 * set-up and send call with rtmidiNotPresent and reports a clock of 0, but its sleep really waits
 * on the wall clock. An installed subsystem is not owned here and must stay alive while it is
 * installed.
 */
#include "playback/rtmidi.h"

#include <chrono>
#include <thread>

namespace duzidu {

namespace {

// A machine without any MIDI subsystem: every set-up step fails, and sleeping still sleeps so
// nothing that waits on it spins.
class AbsentRtmidi : public Rtmidi {
 public:
  uint32_t probe() override { return rtmidiNotPresent; }
  uint32_t countClasses(uint32_t& count) override { return none(count); }
  uint32_t countInstances(uint32_t& count) override { return none(count); }
  uint32_t listClasses(uint32_t, RtmidiClass*) override { return rtmidiNotPresent; }
  uint32_t listInstances(uint32_t, RtmidiInstance*) override { return rtmidiNotPresent; }
  uint32_t queryInstanceName(uint32_t, char (&)[rtmidiNameSize]) override {
    return rtmidiNotPresent;
  }
  uint32_t enableInstance(uint32_t, uint32_t) override { return rtmidiNotPresent; }
  uint32_t disableInstance(uint32_t, uint32_t) override { return rtmidiNotPresent; }
  uint32_t createInstance(uint32_t, uint32_t&, const char*) override { return rtmidiNotPresent; }
  uint32_t deleteInstance(uint32_t) override { return rtmidiNotPresent; }
  uint32_t addLink(uint32_t, uint32_t, uint32_t) override { return rtmidiNotPresent; }
  uint32_t removeLink(uint32_t, uint32_t, uint32_t) override { return rtmidiNotPresent; }
  uint32_t setup() override { return rtmidiNotPresent; }
  // No set-up step ever succeeds here, so this clock never becomes meaningful and stays at 0.
  uint32_t clock() override { return 0; }
  uint32_t timerControl(uint32_t) override { return rtmidiNotPresent; }
  uint32_t sendMessages(const RtmidiMessage*, uint32_t) override { return rtmidiNotPresent; }
  uint32_t sendSysEx(uint32_t, const uint8_t*, uint32_t, uint32_t) override {
    return rtmidiNotPresent;
  }
  uint32_t sleep(uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return rtmidiOk;
  }

 private:
  // The count is zeroed before the failure is returned, so a caller that reads it regardless sees
  // an empty system rather than an uninitialised value.
  static uint32_t none(uint32_t& count) {
    count = 0;
    return rtmidiNotPresent;
  }
};

// A static object, so the fallback pointer stays valid for the program's whole run.
AbsentRtmidi absent;
Rtmidi* installed = &absent;

}  // namespace

// Null maps back to the fallback rather than being stored, which keeps rtmidi() from dereferencing
// null.
void setRtmidi(Rtmidi* subsystem) { installed = subsystem ? subsystem : &absent; }

Rtmidi& rtmidi() { return *installed; }

}  // namespace duzidu
