// A MIDI subsystem in memory for tests: classes and instances as the test configures them,
// names that other programs already use, a clock that moves only when the test or a sleep moves
// it (or that follows real time), and a log of every message with the clock value it was sent
// at and the instance it came from.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "playback/rtmidi.h"

namespace duzidu {

class SimulatedRtmidi : public Rtmidi {
 public:
  static constexpr uint32_t hardwareClassNumber = 1;
  static constexpr uint32_t applicationClassNumber = 2;
  static constexpr uint32_t firstCreatedInstance = 1000;

  struct Instance {
    uint32_t number;
    uint32_t classNumber;
    uint32_t attributes;
    std::string name;
  };
  // One message as it left: a channel message or a whole SysEx buffer.
  struct Sent {
    uint32_t clock;
    uint32_t source;
    std::vector<uint8_t> bytes;
    bool sysEx;
    uint32_t send;  // the send call it belonged to, counted from 1
    uint32_t due;   // the time it was sent with, 0: at once
  };

  // Classes "Hardware" (1) and "Application" (2), no instances, the clock at 0.
  SimulatedRtmidi();

  // ---- configuration, before the set-up runs ----
  bool present = true;  // false: probe fails
  std::vector<RtmidiClass> classes;
  std::vector<Instance> instances;
  // Adds an instance of the hardware class; returns its number.
  uint32_t addHardware(const std::string& name, bool usable = true);
  // A name that another program's instance already has.
  void takeName(const std::string& name) { takenNames_.insert(name); }
  // The named operation ("probe", "enable", "create", "link", "setup", ...) returns `code` from
  // its `nth` call on (counted from 1).
  void failOn(const std::string& operation, uint32_t code, int nth = 1);
  // Every output wants its messages this many ms before their due time.
  uint32_t leadMs = 0;
  // From now on the output of application instance `source` is lost for `why`.
  void loseOutput(uint32_t source, const char* why);

  // ---- the clock ----
  // Moves the clock on; sleeping moves it by the time slept.
  void advance(uint32_t ms);
  // From now on the clock follows real time and sleeping really sleeps.
  void followRealTime();
  // Called on the sleeping thread after each sleep, with the clock after it.
  std::function<void(uint32_t clock)> onSleep;

  // ---- what happened ----
  std::vector<Sent> sent() const;
  // Set-up operations in order: "enable 1", "create 2 DIZova 2 = 1000", "link 1000 1 0",
  // "timer 1", "unlink 1000 1 0", "disable 1", "delete 1000", "setup".
  std::vector<std::string> calls() const;
  // Instances created and not deleted, and the links in place.
  std::vector<Instance> createdInstances() const;
  std::set<std::pair<uint32_t, uint32_t>> links() const;
  uint32_t sleepCount() const;

  uint32_t probe() override;
  uint32_t countClasses(uint32_t& count) override;
  uint32_t countInstances(uint32_t& count) override;
  uint32_t listClasses(uint32_t count, RtmidiClass* out) override;
  uint32_t listInstances(uint32_t count, RtmidiInstance* out) override;
  uint32_t queryInstanceName(uint32_t instance, char (&name)[rtmidiNameSize]) override;
  uint32_t enableInstance(uint32_t instance, uint32_t flag) override;
  uint32_t disableInstance(uint32_t instance, uint32_t flag) override;
  uint32_t createInstance(uint32_t classNumber, uint32_t& instance, const char* name) override;
  uint32_t deleteInstance(uint32_t instance) override;
  uint32_t addLink(uint32_t source, uint32_t target, uint32_t slot) override;
  uint32_t removeLink(uint32_t source, uint32_t target, uint32_t slot) override;
  uint32_t setup() override;
  uint32_t clock() override;
  uint32_t timerControl(uint32_t command) override;
  uint32_t sendMessages(const RtmidiMessage* messages, uint32_t count) override;
  uint32_t sendSysEx(uint32_t source, const uint8_t* bytes, uint32_t length,
                     uint32_t due) override;
  uint32_t sleep(uint32_t ms) override;
  uint32_t lead(uint32_t) override { return leadMs; }
  uint32_t lostSource(const char** why) override;

 private:
  struct Failure {
    uint32_t code;
    int nth;
  };
  // The injected failure for this call of the operation, or 0. Called with the lock held.
  uint32_t injected(const std::string& operation);
  const Instance* find(uint32_t number) const;
  uint32_t clockLocked() const;

  mutable std::mutex mutex_;
  std::set<std::string> takenNames_;
  std::map<std::string, Failure> failures_;
  std::map<std::string, int> callCounts_;
  std::vector<std::string> calls_;
  std::vector<Instance> created_;
  std::set<std::pair<uint32_t, uint32_t>> links_;
  std::vector<Sent> sent_;
  uint32_t sends_ = 0;
  uint32_t sleeps_ = 0;
  uint32_t nextCreated_ = firstCreatedInstance;
  uint32_t clock_ = 0;
  uint32_t lostSource_ = 0;
  const char* lostWhy_ = nullptr;
  bool realTime_ = false;
  int64_t realTimeOrigin_ = 0;  // steady clock in ms at which clock_ was taken
};

}  // namespace duzidu
