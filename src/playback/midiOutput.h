// The output ports: one port of ours, named "DIZova N", opened to each output a machine offers, in
// its order; set up when the program starts and taken down at exit.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "playback/midiOut.h"
#include "playback/playbackClock.h"

namespace duzidu {

inline constexpr int maxOutputPorts = 256;
// What the metronome's own output is opened as.
inline constexpr const char* clickPortName = "DIZova metronome";

// The outputs to set up, in play order and not yet open.
struct OutputChoice {
  std::vector<std::unique_ptr<MidiOut>> outputs;
  // The metronome's own output (makeClickOutput), null for none: the clicks then go to the first
  // port.
  std::unique_ptr<MidiOut> clicks;
  // true when a port of another program already has the name.
  std::function<bool(const std::string&)> nameTakenElsewhere;
};

struct OutputPort {
  std::string hwName;    // what the port reaches
  std::string portName;  // ours: "DIZova N"
  std::unique_ptr<MidiOut> out;
};

class MidiOutput {
 public:
  MidiOutput() = default;
  ~MidiOutput() { shutdown(); }
  MidiOutput(const MidiOutput&) = delete;
  MidiOutput& operator=(const MidiOutput&) = delete;

  // Opens a port to each of the outputs (at most maxOutputPorts) and reads time from `clock`,
  // which must outlive the set-up. Empty, or why it failed; a failed set-up closes what it had
  // opened, so it leaves no port. No outputs at all is a set-up with no port.
  std::string init(OutputChoice choice, PlaybackClock& clock);
  // Closes every port in table order, then the metronome's output.
  void shutdown();

  // The clock once the set-up has succeeded, 0 before.
  uint32_t midiClock() { return clock_ ? clock_->now() : 0; }
  PlaybackClock* clock() const { return clock_; }
  // The port whose output stopped for good, with its reason in `why`; -1 while every one works.
  int lostPort(const char** why) const;

  std::vector<OutputPort> outputPorts;
  int portCount = 0;  // ports in use, in the order of the outputs
  // The metronome's own output once open, beside the ports and not one of them; null when the
  // choice had none or it did not open (then the clicks go to the first port).
  std::unique_ptr<MidiOut> clickOut;

 private:
  PlaybackClock* clock_ = nullptr;
};

}  // namespace duzidu
