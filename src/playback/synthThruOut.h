// MIDI thru's path into the built-in synthesizer that plays port 1: the synthesizer's second way
// in (its queue), so that the input's thread never waits for the song's sender or the audio.
#pragma once

#include <memory>
#include <string>

#include "playback/builtinSynth.h"
#include "playback/midiOut.h"

namespace duzidu {

class SynthThruOut : public MidiOut {
 public:
  // Keeps `synth` while thru may still send to it, even once the player's output has gone.
  explicit SynthThruOut(std::shared_ptr<BuiltinSynth> synth) : synth_(std::move(synth)) {}
  std::string name() const override { return builtinSynthName; }
  // Starts the synthesizer's audio now (the window's thread), as a keyboard played before the
  // song may be the first to sound; false when it does not start.
  bool open(const std::string&) override { return synth_->startLive(); }
  // The synthesizer is the player's to stop.
  void close() override {}
  bool send(const MidiBytes* messages, size_t count, MidiTime) override;
  // Once the player has closed its output the synthesizer plays no more: thru needs the next one.
  const char* lost() const override;

 private:
  std::shared_ptr<BuiltinSynth> synth_;
};

}  // namespace duzidu
