// The MIDI subsystem of this machine: its hardware instances are the outputs other programs
// offer (the ALSA sequencer's or JACK's MIDI input ports, or any other kind of output added to
// the list), its application instances are our own ports named "DIZova N", a link opens the path
// from one of our ports to an output, and the clock is a monotonic millisecond clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/midiApiProbe.h"
#include "playback/midiOut.h"
#include "playback/rtmidi.h"

namespace duzidu {

// An open path from one of our ports to an output.
class OutputLink {
 public:
  virtual ~OutputLink() = default;
  // One complete MIDI message, at once.
  virtual void send(const uint8_t* bytes, size_t length) = 0;
  // One complete MIDI message due at `due`; a link that cannot place it in time sends it at once.
  virtual void sendAt(const uint8_t* bytes, size_t length, MidiTime /*due*/) { send(bytes, length); }
  virtual std::chrono::milliseconds lead() const { return {}; }
  virtual size_t queued() const { return 0; }
  // Why the output stopped for good, null while it works.
  virtual const char* lost() const { return nullptr; }
};

// A link over an output of the small MidiOut kind, open while the link lives.
class MidiOutLink : public OutputLink {
 public:
  explicit MidiOutLink(std::unique_ptr<MidiOut> out) : out_(std::move(out)) {}
  ~MidiOutLink() override { out_->close(); }
  void send(const uint8_t* bytes, size_t length) override { sendAt(bytes, length, midiNow); }
  void sendAt(const uint8_t* bytes, size_t length, MidiTime due) override {
    MidiBytes message{bytes, length};
    out_->send(&message, 1, due);
  }
  std::chrono::milliseconds lead() const override { return out_->lead(); }
  size_t queued() const override { return out_->queued(); }
  const char* lost() const override { return out_->lost(); }

 private:
  std::unique_ptr<MidiOut> out_;
};

// One hardware instance: somewhere our ports can send to.
class HardwareOutput {
 public:
  virtual ~HardwareOutput() = default;
  virtual std::string name() const = 0;
  // Opens the path from a port of ours named `portName`; null when it cannot be opened.
  virtual std::unique_ptr<OutputLink> link(const std::string& portName) = 0;
};

class SystemRtmidi : public Rtmidi {
 public:
  static constexpr uint32_t hardwareClassNumber = 1;
  static constexpr uint32_t applicationClassNumber = 2;

  SystemRtmidi();
  ~SystemRtmidi() override;

  // Appended outputs become the next hardware instances, numbered from 1 in this order.
  void addOutput(std::unique_ptr<HardwareOutput> output);
  size_t outputCount() const { return outputs_.size(); }
  const HardwareOutput& output(size_t i) const { return *outputs_[i]; }
  // true when a port of another program already has the name.
  std::function<bool(const std::string&)> nameTakenElsewhere;

  // The steady clock's time at which clock() read 0.
  std::chrono::steady_clock::time_point clockOrigin() const { return origin_; }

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
  uint32_t lead(uint32_t source) override;
  size_t queued() override;
  uint32_t lostSource(const char** why) override;

 private:
  struct Port {
    std::string name;
    uint32_t target = 0;  // linked hardware instance, 0 when none
    std::unique_ptr<OutputLink> link;
  };
  static constexpr uint32_t firstPortNumber = 1001;
  Port* port(uint32_t instance);
  HardwareOutput* hardware(uint32_t instance);
  MidiTime dueTime(uint32_t clockValue) const;

  std::vector<std::unique_ptr<HardwareOutput>> outputs_;
  std::vector<std::unique_ptr<Port>> ports_;  // by instance number - firstPortNumber
  std::chrono::steady_clock::time_point origin_;
};

// The order of a machine's output names: as the system gives them, then the built-in
// synthesizer, the ALSA sequencer's "Midi Through" port (which sounds nowhere) last, and names
// that contain `firstPort` (when it is not empty) first. Returns indexes into `names`.
std::vector<size_t> orderOutputNames(const std::vector<std::string>& names,
                                     const std::string& firstPort);

// The subsystem over `api`'s ports and the built-in synthesizer (as the profile allows) in that
// order; `onlyPort` (from 1) keeps just that one.
std::unique_ptr<SystemRtmidi> makeSystemRtmidi(MidiApi api, const std::string& firstPort,
                                               int onlyPort = 0);

}  // namespace duzidu
