/*
 * Implements the in-memory subsystem behind one mutex: every operation that touches shared state
 * takes it, so a test thread can drive and inspect the simulator while the playback thread sends
 * and sleeps. Set-up operations first ask injected() for a scripted failure, then check instance
 * numbers against the configured instances and the created ones, and log each successful step to
 * calls_. Each send records its messages with the clock value at sending. The clock moves only
 * through advance() and sleep(), or, after followRealTime(), adds the steady clock's elapsed time
 * to its last simulated value.
 */
#include "playback/simulatedRtmidi.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace duzidu {

namespace {

// Value-initialising zeroes the record, and strncpy copies at most 39 bytes, so the last byte of
// name stays NUL even for a longer name.
RtmidiClass makeClass(uint32_t number, const char* name) {
  RtmidiClass record{};
  record.number = number;
  std::strncpy(record.name, name, sizeof record.name - 1);
  return record;
}

// Only differences of this value are used, so the steady clock's epoch does not matter.
int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SimulatedRtmidi::SimulatedRtmidi()
    : classes{makeClass(hardwareClassNumber, rtmidiHardwareClass),
              makeClass(applicationClassNumber, rtmidiApplicationClass)} {}

uint32_t SimulatedRtmidi::addHardware(const std::string& name, bool usable) {
  // Numbers run 1, 2, 3 in the order added; created instances start at firstCreatedInstance, so
  // the two ranges stay apart while fewer than 1000 are added.
  uint32_t number = static_cast<uint32_t>(instances.size()) + 1;
  instances.push_back({number, hardwareClassNumber, usable ? rtmidiUsable : 0u, name});
  return number;
}

// Replaces any earlier failure for the same operation; call counts are not reset, so nth counts
// from the simulator's construction. Example: failOn("create", rtmidiFailed, 2) lets the first
// create succeed and fails the second and every later one.
void SimulatedRtmidi::failOn(const std::string& operation, uint32_t code, int nth) {
  std::lock_guard lock(mutex_);
  failures_[operation] = {code, nth};
}

// The count grows on every call, whether or not a failure is set, and the >= test keeps failing
// every call from the nth on. Operation names are the keys used by the callers ("queryName",
// "enable", "unlink", ...), not the method names.
uint32_t SimulatedRtmidi::injected(const std::string& operation) {
  int call = ++callCounts_[operation];
  auto found = failures_.find(operation);
  return found != failures_.end() && call >= found->second.nth ? found->second.code : rtmidiOk;
}

// Configured instances are searched before created ones; the pointer points into a vector and
// holds only until that vector changes.
const SimulatedRtmidi::Instance* SimulatedRtmidi::find(uint32_t number) const {
  for (const Instance& instance : instances)
    if (instance.number == number) return &instance;
  for (const Instance& instance : created_)
    if (instance.number == number) return &instance;
  return nullptr;
}

// Example: clock_ is 500 when followRealTime is called and 120 ms pass, so this reads 620; an
// advance() in real-time mode still adds to clock_ and so shifts the result too.
uint32_t SimulatedRtmidi::clockLocked() const {
  if (!realTime_) return clock_;
  return clock_ + static_cast<uint32_t>(steadyMs() - realTimeOrigin_);
}

void SimulatedRtmidi::advance(uint32_t ms) {
  std::lock_guard lock(mutex_);
  clock_ += ms;
}

// clock_ is kept as the base, so the clock continues from its simulated value rather than jumping.
void SimulatedRtmidi::followRealTime() {
  std::lock_guard lock(mutex_);
  realTimeOrigin_ = steadyMs();
  realTime_ = true;
}

// Returns a copy taken under the lock, so the caller reads a consistent snapshot while another
// thread keeps sending.
std::vector<SimulatedRtmidi::Sent> SimulatedRtmidi::sent() const {
  std::lock_guard lock(mutex_);
  return sent_;
}

std::vector<std::string> SimulatedRtmidi::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

std::vector<SimulatedRtmidi::Instance> SimulatedRtmidi::createdInstances() const {
  std::lock_guard lock(mutex_);
  return created_;
}

std::set<std::pair<uint32_t, uint32_t>> SimulatedRtmidi::links() const {
  std::lock_guard lock(mutex_);
  return links_;
}

uint32_t SimulatedRtmidi::sleepCount() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

uint32_t SimulatedRtmidi::probe() {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("probe")) return code;
  return present ? rtmidiOk : rtmidiNotPresent;
}

uint32_t SimulatedRtmidi::countClasses(uint32_t& count) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("countClasses")) return code;
  count = static_cast<uint32_t>(classes.size());
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::countInstances(uint32_t& count) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("countInstances")) return code;
  count = static_cast<uint32_t>(instances.size() + created_.size());
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::listClasses(uint32_t count, RtmidiClass* out) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("listClasses")) return code;
  // Asking for fewer classes than exist copies the first ones; asking for more is
  // rtmidiBadArgument.
  if (count > classes.size()) return rtmidiBadArgument;
  std::copy_n(classes.begin(), count, out);
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::listInstances(uint32_t count, RtmidiInstance* out) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("listInstances")) return code;
  if (count > instances.size() + created_.size()) return rtmidiBadArgument;
  // Configured instances come first, then created ones, in the same order countInstances counts
  // them.
  uint32_t i = 0;
  for (const auto* list : {&instances, &created_})
    for (const Instance& instance : *list)
      if (i < count) out[i++] = {instance.number, instance.classNumber, instance.attributes};
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::queryInstanceName(uint32_t number, char (&name)[rtmidiNameSize]) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("queryName")) return code;
  const Instance* instance = find(number);
  if (!instance) return rtmidiBadInstance;
  // Zeroing the whole buffer and copying at most 31 bytes leaves the name NUL-terminated and
  // padded.
  std::memset(name, 0, sizeof name);
  std::strncpy(name, instance->name.c_str(), rtmidiNameSize - 1);
  return rtmidiOk;
}

// The flag is ignored; an unknown number fails and is not logged.
uint32_t SimulatedRtmidi::enableInstance(uint32_t number, uint32_t) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("enable")) return code;
  if (!find(number)) return rtmidiBadInstance;
  calls_.push_back("enable " + std::to_string(number));
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::disableInstance(uint32_t number, uint32_t) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("disable")) return code;
  if (!find(number)) return rtmidiBadInstance;
  calls_.push_back("disable " + std::to_string(number));
  return rtmidiOk;
}

// A name is taken when takeName reserved it or any instance has it. A refused attempt is still
// logged with "taken", leaving `number` untouched. Numbers come from nextCreated_ and are never
// reused after a delete.
uint32_t SimulatedRtmidi::createInstance(uint32_t classNumber, uint32_t& number, const char* name) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("create")) return code;
  std::string text(name);
  bool taken = takenNames_.count(text) != 0;
  for (const auto* list : {&instances, &created_})
    for (const Instance& instance : *list) taken = taken || instance.name == text;
  if (taken) {
    calls_.push_back("create " + std::to_string(classNumber) + " " + text + " taken");
    return rtmidiNameTaken;
  }
  number = nextCreated_++;
  created_.push_back({number, classNumber, 0, text});
  calls_.push_back("create " + std::to_string(classNumber) + " " + text + " = " +
                   std::to_string(number));
  return rtmidiOk;
}

// Only created instances can be deleted; a configured hardware number gives rtmidiBadInstance.
uint32_t SimulatedRtmidi::deleteInstance(uint32_t number) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("delete")) return code;
  auto found = std::find_if(created_.begin(), created_.end(),
                            [number](const Instance& i) { return i.number == number; });
  if (found == created_.end()) return rtmidiBadInstance;
  created_.erase(found);
  calls_.push_back("delete " + std::to_string(number));
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::addLink(uint32_t source, uint32_t target, uint32_t slot) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("link")) return code;
  if (!find(source) || !find(target)) return rtmidiBadInstance;
  // The slot is not part of the key, so linking the same pair with two slots keeps one entry, and
  // removeLink removes it with any slot.
  links_.insert({source, target});
  calls_.push_back("link " + std::to_string(source) + " " + std::to_string(target) + " " +
                   std::to_string(slot));
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::removeLink(uint32_t source, uint32_t target, uint32_t slot) {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("unlink")) return code;
  if (links_.erase({source, target}) == 0) return rtmidiBadInstance;
  calls_.push_back("unlink " + std::to_string(source) + " " + std::to_string(target) + " " +
                   std::to_string(slot));
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::setup() {
  std::lock_guard lock(mutex_);
  if (uint32_t code = injected("setup")) return code;
  calls_.push_back("setup");
  return rtmidiOk;
}

// Neither the clock, timerControl, nor the send calls consult injected failures.
uint32_t SimulatedRtmidi::clock() {
  std::lock_guard lock(mutex_);
  return clockLocked();
}

uint32_t SimulatedRtmidi::timerControl(uint32_t command) {
  std::lock_guard lock(mutex_);
  calls_.push_back("timer " + std::to_string(command));
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::sendMessages(const RtmidiMessage* messages, uint32_t count) {
  std::lock_guard lock(mutex_);
  // A rejected batch is not counted in sends_ and records nothing.
  if (count == 0 || count > rtmidiMaxBatch) return rtmidiBadArgument;
  ++sends_;
  uint32_t now = clockLocked();
  for (uint32_t i = 0; i < count; ++i) {
    const RtmidiMessage& m = messages[i];
    // Each message records as many bytes as its status implies: 0x90 gives 3, 0xC0 gives 2, a
    // non-channel status 1. All messages of one call share one clock value and one send number.
    std::vector<uint8_t> bytes(m.bytes, m.bytes + channelMessageLength(m.bytes[0]));
    sent_.push_back({now, m.source, std::move(bytes), false, sends_, m.time});
  }
  return rtmidiOk;
}

uint32_t SimulatedRtmidi::sendSysEx(uint32_t source, const uint8_t* bytes, uint32_t length,
                                    uint32_t due) {
  std::lock_guard lock(mutex_);
  ++sends_;
  sent_.push_back(
      {clockLocked(), source, std::vector<uint8_t>(bytes, bytes + length), true, sends_, due});
  return rtmidiOk;
}

// Stores the pointer, not the text, so `why` must outlive every call to lostSource.
void SimulatedRtmidi::loseOutput(uint32_t source, const char* why) {
  std::lock_guard lock(mutex_);
  lostSource_ = source;
  lostWhy_ = why;
}

uint32_t SimulatedRtmidi::lostSource(const char** why) {
  std::lock_guard lock(mutex_);
  // `why` is written only while a source is lost; a return of 0 means every output works.
  if (lostSource_ && why) *why = lostWhy_;
  return lostSource_;
}

// The mode is read and simulated time advanced under the lock, but the lock is released before
// waiting and before onSleep, so other threads can call in meanwhile and the callback may call
// back into the simulator without deadlocking on the non-recursive mutex. Example: in simulated
// mode with the clock at 100, sleep(20) sets it to 120 and calls onSleep(120) unless another
// thread advanced it in between.
uint32_t SimulatedRtmidi::sleep(uint32_t ms) {
  uint32_t after;
  bool real;
  {
    std::lock_guard lock(mutex_);
    ++sleeps_;
    real = realTime_;
    if (!real) clock_ += ms;
  }
  if (real) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Let the test's thread in even while the simulated time races ahead.
  else std::this_thread::yield();
  {
    std::lock_guard lock(mutex_);
    after = clockLocked();
  }
  if (onSleep) onSleep(after);
  return rtmidiOk;
}

}  // namespace duzidu
