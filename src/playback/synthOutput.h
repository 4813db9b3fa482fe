// The built-in synthesizer as one more output, named "Built-in synthesizer". A live one starts
// its audio with the first message and stops it when the output is closed, which the MIDI
// output's shut-down does.
#pragma once

#include <memory>
#include <string>

#include "playback/builtinSynth.h"
#include "playback/midiOut.h"

namespace duzidu {

// Plays through `synth`, which must outlive the output. Messages take effect at once and sound
// one audio buffer later, so a live one wants them that much early.
class SynthMidiOut : public MidiOut {
 public:
  explicit SynthMidiOut(BuiltinSynth& synth) : synth_(&synth) {}
  // Shared with thru's path into it (thruPath), which may outlive the output.
  explicit SynthMidiOut(std::shared_ptr<BuiltinSynth> owned)
      : owned_(std::move(owned)), synth_(owned_.get()) {}
  std::string name() const override { return builtinSynthName; }
  bool open(const std::string&) override { return true; }
  void close() override { synth_->stopLive(); }
  bool send(const MidiBytes* messages, size_t count, MidiTime) override {
    for (size_t i = 0; i < count; ++i) synth_->send(messages[i].bytes, messages[i].length);
    return true;
  }
  std::chrono::milliseconds lead() const override { return synth_->liveLatency(); }
  // Into the same synthesizer through its queue (SynthThruOut); null for one not owned or
  // whose audio does not start.
  std::unique_ptr<MidiOut> thruPath() const override;

 private:
  std::shared_ptr<BuiltinSynth> owned_;
  BuiltinSynth* synth_;
};

// A live synthesizer of its own when the settings allow it, a sound font is there and an audio
// output opens; otherwise null, quietly, with the reason in `absence`.
std::unique_ptr<MidiOut> makeLiveSynthOutput(const SynthSettings& settings,
                                             std::string* absence = nullptr);

}  // namespace duzidu
