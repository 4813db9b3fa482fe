/*
 * Gathers the machine's MIDI outputs through RtMidi, adds the built-in synthesizer when it can
 * prepare live audio, and sets them in port order. Names are read from the built outputs, ranked
 * by orderOutputNames, and the outputs moved into the choice in that order, so the synthesizer's
 * place follows from its name. The name check stored in the choice lets a later port creation test
 * names against other programs' ports.
 */
#include "playback/systemOutputs.h"

#include <algorithm>

#include "playback/builtinSynth.h"
#include "playback/rtmidiPorts.h"
#include "playback/synthOutput.h"

namespace duzidu {

std::vector<size_t> orderOutputNames(const std::vector<std::string>& names,
                                     const std::string& firstPort) {
  // Example with an empty firstPort: names {"Midi Through:0", "Synth A", builtinSynthName} rank 3,
  // 1, 2 and give the order {1, 2, 0}.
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

OutputChoice systemOutputs(MidiApi api, const std::string& firstPort, int onlyPort) {
  OutputChoice choice;
  // Captures the API by value, so the check still works after this call returns.
  choice.nameTakenElsewhere = [api](const std::string& name) {
    return rtMidiPortNameTaken(api, name);
  };
  std::vector<std::unique_ptr<MidiOut>> outputs = listRtMidiOutputs(api);
  auto synth = std::make_unique<BuiltinSynth>();
  // When live preparation fails neither the synthesizer output nor the metronome one is made, and
  // clicks stays null.
  if (synth->prepareLive(readSynthSettings())) {
    // A second one of its own for the metronome, so that the clicks neither depend on the port
    // that plays the song nor mix with its channel 10.
    auto clicks = std::make_unique<BuiltinSynth>();
    // Prepared from the song's synthesizer before that one is moved into its output below.
    clicks->prepareLiveAs(*synth);
    choice.clicks = std::make_unique<SynthMidiOut>(std::move(clicks));
    outputs.push_back(std::make_unique<SynthMidiOut>(std::move(synth)));
  }
  std::vector<std::string> names;
  for (const auto& output : outputs) names.push_back(output->name());
  std::vector<size_t> order = orderOutputNames(names, firstPort);
  // onlyPort counts positions after ordering; outputs not kept are destroyed with the local list,
  // a number past the end keeps none, and the metronome synthesizer is kept whatever onlyPort is.
  for (size_t n = 0; n < order.size(); ++n)
    if (onlyPort == 0 || static_cast<size_t>(onlyPort) == n + 1)
      choice.outputs.push_back(std::move(outputs[order[n]]));
  return choice;
}

std::vector<std::string> systemOutputNames(MidiApi api) {
  std::vector<std::string> names;
  // A full set of outputs, live synthesizers included, is built only to read the names and is
  // discarded once the loop ends.
  for (const auto& output : systemOutputs(api, "").outputs) names.push_back(output->name());
  return names;
}

}  // namespace duzidu
