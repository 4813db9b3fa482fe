/*
 * Implements the Rtmidi interface over a list of outputs and the program's own named ports.
 * Hardware instances are numbered from 1 by their place in outputs_, own ports from
 * firstPortNumber by their slot in ports_; a deleted port leaves a null slot, so the other numbers
 * never shift and slots are not reused. addLink opens one OutputLink from a port to an output, and
 * sendMessages and sendSysEx route by source port through it, turning clock values into
 * steady-clock due times. makeSystemRtmidi fills the outputs in the order orderOutputNames gives.
 */
#include "playback/systemRtmidi.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "playback/builtinSynth.h"
#include "playback/rtmidiPorts.h"
#include "playback/synthOutput.h"

namespace duzidu {

// clock() counts from this moment, so it reads 0 at construction.
SystemRtmidi::SystemRtmidi() : origin_(std::chrono::steady_clock::now()) {}

SystemRtmidi::~SystemRtmidi() = default;

void SystemRtmidi::addOutput(std::unique_ptr<HardwareOutput> output) {
  outputs_.push_back(std::move(output));
}

// The lower check comes first so the unsigned subtraction cannot wrap; 1003 gives slot 2, and a
// deleted slot gives null through get().
SystemRtmidi::Port* SystemRtmidi::port(uint32_t instance) {
  if (instance < firstPortNumber || instance - firstPortNumber >= ports_.size()) return nullptr;
  return ports_[instance - firstPortNumber].get();
}

// Instance 1 is outputs_[0]; 0 and anything past the list give null.
HardwareOutput* SystemRtmidi::hardware(uint32_t instance) {
  if (instance == 0 || instance > outputs_.size()) return nullptr;
  return outputs_[instance - 1].get();
}

uint32_t SystemRtmidi::probe() { return outputs_.empty() ? rtmidiNotPresent : rtmidiOk; }

uint32_t SystemRtmidi::countClasses(uint32_t& count) {
  // Always two classes: hardware and application.
  count = 2;
  return rtmidiOk;
}

uint32_t SystemRtmidi::countInstances(uint32_t& count) {
  count = static_cast<uint32_t>(outputs_.size());
  return rtmidiOk;
}

uint32_t SystemRtmidi::listClasses(uint32_t count, RtmidiClass* out) {
  // Any count up to 2 copies that many classes from the front; 0 copies nothing.
  if (count > 2) return rtmidiBadArgument;
  RtmidiClass all[2] = {{hardwareClassNumber, {}}, {applicationClassNumber, {}}};
  std::strcpy(all[0].name, rtmidiHardwareClass);
  std::strcpy(all[1].name, rtmidiApplicationClass);
  std::copy_n(all, count, out);
  return rtmidiOk;
}

uint32_t SystemRtmidi::listInstances(uint32_t count, RtmidiInstance* out) {
  // Only hardware instances are listed; own ports never appear here.
  if (count > outputs_.size()) return rtmidiBadArgument;
  for (uint32_t i = 0; i < count; ++i) out[i] = {i + 1, hardwareClassNumber, rtmidiUsable};
  return rtmidiOk;
}

// The number is tried as a hardware instance first, then as an own port.
uint32_t SystemRtmidi::queryInstanceName(uint32_t instance, char (&name)[rtmidiNameSize]) {
  std::string text;
  if (HardwareOutput* output = hardware(instance))
    text = output->name();
  else if (Port* own = port(instance))
    text = own->name;
  else
    return rtmidiBadInstance;
  // Zeroed first and copied to at most one byte short, so the name always ends in NUL even when
  // cut.
  std::memset(name, 0, sizeof name);
  std::strncpy(name, text.c_str(), rtmidiNameSize - 1);
  return rtmidiOk;
}

// Enabling and disabling only check the number; nothing changes.
uint32_t SystemRtmidi::enableInstance(uint32_t instance, uint32_t) {
  return hardware(instance) ? rtmidiOk : rtmidiBadInstance;
}

uint32_t SystemRtmidi::disableInstance(uint32_t instance, uint32_t) {
  return hardware(instance) ? rtmidiOk : rtmidiBadInstance;
}

uint32_t SystemRtmidi::createInstance(uint32_t classNumber, uint32_t& instance, const char* name) {
  // Only application ports with a non-empty name can be created.
  if (classNumber != applicationClassNumber || !name || !*name) return rtmidiBadArgument;
  std::string text(name);
  // Deleted slots are null and skipped, so a deleted port's name can be taken again.
  for (const auto& own : ports_)
    if (own && own->name == text) return rtmidiNameTaken;
  for (const auto& output : outputs_)
    if (output->name() == text) return rtmidiNameTaken;
  // An empty check function counts as no clash.
  if (nameTakenElsewhere && nameTakenElsewhere(text)) return rtmidiNameTaken;
  auto created = std::make_unique<Port>();
  created->name = text;
  ports_.push_back(std::move(created));
  // Example: the third port created gets slot 2, so instance 1003, even if an earlier one was
  // deleted.
  instance = firstPortNumber + static_cast<uint32_t>(ports_.size() - 1);
  return rtmidiOk;
}

uint32_t SystemRtmidi::deleteInstance(uint32_t instance) {
  if (!port(instance)) return rtmidiBadInstance;
  // Destroys the port and its link; a MidiOutLink closes its output then.
  ports_[instance - firstPortNumber].reset();
  return rtmidiOk;
}

uint32_t SystemRtmidi::addLink(uint32_t source, uint32_t target, uint32_t) {
  Port* own = port(source);
  HardwareOutput* output = hardware(target);
  if (!own || !output) return rtmidiBadInstance;
  // A linked port refuses a second link until removeLink clears it.
  if (own->link) return rtmidiBadArgument;  // one output per port of ours
  own->link = output->link(own->name);
  // When the output cannot open the path, target stays 0 and the port remains unlinked.
  if (!own->link) return rtmidiFailed;
  own->target = target;
  return rtmidiOk;
}

uint32_t SystemRtmidi::removeLink(uint32_t source, uint32_t target, uint32_t) {
  Port* own = port(source);
  // The target must be the output actually linked.
  if (!own || !own->link || own->target != target) return rtmidiBadInstance;
  own->link.reset();
  own->target = 0;
  return rtmidiOk;
}

uint32_t SystemRtmidi::setup() { return rtmidiOk; }

// Milliseconds since construction, cut to 32 bits, so the value wraps after about 49.7 days.
uint32_t SystemRtmidi::clock() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - origin_)
                                   .count());
}

// Timer commands are accepted and ignored.
uint32_t SystemRtmidi::timerControl(uint32_t) { return rtmidiOk; }

// 0 means send now; otherwise for example 1500 becomes origin plus 1.5 seconds.
MidiTime SystemRtmidi::dueTime(uint32_t clockValue) const {
  return clockValue == 0 ? midiNow : origin_ + std::chrono::milliseconds(clockValue);
}

uint32_t SystemRtmidi::sendMessages(const RtmidiMessage* messages, uint32_t count) {
  // An empty or oversized batch is refused whole; otherwise each message is sent on its own.
  if (count == 0 || count > rtmidiMaxBatch) return rtmidiBadArgument;
  uint32_t rc = rtmidiOk;
  for (uint32_t i = 0; i < count; ++i) {
    Port* own = port(messages[i].source);
    // A message from an unknown or unlinked port is skipped and the result records it, but the
    // rest of the batch is still sent.
    if (!own || !own->link) {
      rc = rtmidiBadInstance;
      continue;
    }
    // The length comes from the status byte, so each message here is a single channel message.
    own->link->sendAt(messages[i].bytes, channelMessageLength(messages[i].bytes[0]),
                      dueTime(messages[i].time));
  }
  return rc;
}

uint32_t SystemRtmidi::sendSysEx(uint32_t source, const uint8_t* bytes, uint32_t length,
                                 uint32_t due) {
  Port* own = port(source);
  if (!own || !own->link) return rtmidiBadInstance;
  own->link->sendAt(bytes, length, dueTime(due));
  return rtmidiOk;
}

// 0 for an unknown or unlinked port.
uint32_t SystemRtmidi::lead(uint32_t source) {
  Port* own = port(source);
  return own && own->link ? static_cast<uint32_t>(own->link->lead().count()) : 0;
}

// Summed over every linked port.
size_t SystemRtmidi::queued() {
  size_t count = 0;
  for (const auto& own : ports_)
    if (own && own->link) count += own->link->queued();
  return count;
}

// Reports the first port, in slot order, whose link says it is lost; 0 and an untouched why when
// none is.
uint32_t SystemRtmidi::lostSource(const char** why) {
  for (size_t i = 0; i < ports_.size(); ++i) {
    const Port* own = ports_[i].get();
    if (!own || !own->link) continue;
    if (const char* reason = own->link->lost()) {
      if (why) *why = reason;
      return firstPortNumber + static_cast<uint32_t>(i);
    }
  }
  return 0;
}

uint32_t SystemRtmidi::sleep(uint32_t ms) {
  // Blocks the calling thread for the whole time.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  return rtmidiOk;
}

std::vector<size_t> orderOutputNames(const std::vector<std::string>& names,
                                     const std::string& firstPort) {
  // Example with firstPort "B": names {"A", builtinSynthName, "B"} rank 1, 2, 0 and give the order
  // {2, 0, 1}.
  auto rank = [&](size_t i) {
    const std::string& name = names[i];
    if (!firstPort.empty() && name.find(firstPort) != std::string::npos) return 0;
    if (name == builtinSynthName) return 2;  // after the system's ports that sound
    if (name.rfind("Midi Through:", 0) == 0) return 3;
    return 1;
  };
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

std::unique_ptr<SystemRtmidi> makeSystemRtmidi(MidiApi api, const std::string& firstPort,
                                               int onlyPort) {
  auto midi = std::make_unique<SystemRtmidi>();
  // Captures the API so that createInstance can later test names against other programs' ports.
  midi->nameTakenElsewhere = [api](const std::string& name) { return rtMidiPortNameTaken(api, name); };
  std::vector<std::unique_ptr<HardwareOutput>> outputs = listRtMidiOutputs(api);
  // The synthesizer is added only when it can play live; when it cannot, it is left out without a
  // message.
  if (auto synth = makeLiveSynthOutput(readSynthSettings())) outputs.push_back(std::move(synth));
  std::vector<std::string> names;
  for (const auto& output : outputs) names.push_back(output->name());
  std::vector<size_t> order = orderOutputNames(names, firstPort);
  // onlyPort counts positions after ordering, so the kept output becomes hardware instance 1
  // whatever its place was.
  for (size_t n = 0; n < order.size(); ++n)
    if (onlyPort == 0 || static_cast<size_t>(onlyPort) == n + 1)
      midi->addOutput(std::move(outputs[order[n]]));
  return midi;
}

}  // namespace duzidu
