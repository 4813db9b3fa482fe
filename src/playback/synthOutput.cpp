#include "playback/synthOutput.h"

namespace duzidu {

std::unique_ptr<MidiOut> makeLiveSynthOutput(const SynthSettings& settings, std::string* absence) {
  auto synth = std::make_unique<BuiltinSynth>();
  if (!synth->prepareLive(settings, absence)) return nullptr;
  return std::make_unique<SynthMidiOut>(std::move(synth));
}

}  // namespace duzidu
