/*
 * Builds the built-in synthesizer as an output: a live one that owns its synthesizer, and for such
 * an owned one a second path in for thru that shares it through the same shared pointer.
 */
#include "playback/synthOutput.h"

#include "playback/synthThruOut.h"

namespace duzidu {

std::unique_ptr<MidiOut> makeLiveSynthOutput(const SynthSettings& settings, std::string* absence) {
  auto synth = std::make_unique<BuiltinSynth>();
  if (!synth->prepareLive(settings, absence)) return nullptr;
  return std::make_unique<SynthMidiOut>(std::move(synth));
}

std::unique_ptr<MidiOut> SynthMidiOut::thruPath() const {
  // A synthesizer only borrowed by reference has no shared owner that a thru path could keep
  // alive.
  if (!owned_) return nullptr;
  auto path = std::make_unique<SynthThruOut>(owned_);
  if (!path->open(std::string())) return nullptr;
  return path;
}

}  // namespace duzidu
