// The input port: one port of ours ("DIZova in") opened from the chosen input, whose arrivals
// go to MIDI thru and to the recorder.
#pragma once

#include <memory>
#include <string>

#include "playback/midiIn.h"
#include "playback/midiThru.h"
#include "playback/recorder.h"

namespace duzidu {

class MidiInput {
 public:
  MidiInput() = default;
  ~MidiInput();
  MidiInput(const MidiInput&) = delete;
  MidiInput& operator=(const MidiInput&) = delete;

  // Opens `in` (from chooseInput) under our input port; closes the one open before. false, with
  // none open, when it cannot be opened or `in` is null.
  bool open(std::unique_ptr<MidiIn> in);
  void close();
  bool isOpen() const { return in_ != nullptr; }
  // What the open input reads from; empty when none is open.
  std::string name() const { return in_ ? in_->name() : std::string(); }
  // Why the open input stopped for good, null while it works or none is open.
  const char* lost() const { return in_ ? in_->lost() : nullptr; }
  // Thru sends to `out` (owned; null: nowhere) from now on; the one before is closed.
  void setThruOutput(std::unique_ptr<MidiOut> out);
  const MidiOut* thruOutput() const { return thruOut_.get(); }

  MidiThru thru;
  Recorder recorder;

 private:
  std::unique_ptr<MidiIn> in_;
  std::unique_ptr<MidiOut> thruOut_;
};

}  // namespace duzidu
