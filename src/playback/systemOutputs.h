// The outputs of this machine in the order the player numbers its ports: the system's MIDI
// inputs (the ALSA sequencer's or JACK's) and the built-in synthesizer.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "playback/midiApiProbe.h"
#include "playback/midiOutput.h"

namespace duzidu {

// The order of a machine's output names: as the system gives them, then the built-in
// synthesizer, the ALSA sequencer's "Midi Through" port (which sounds nowhere) last, and names
// that contain `firstPort` (when it is not empty) first. Returns indexes into `names`.
std::vector<size_t> orderOutputNames(const std::vector<std::string>& names,
                                     const std::string& firstPort);

// `api`'s outputs and the built-in synthesizer (as the profile allows) in that order; `onlyPort`
// (from 1) keeps just that one. Where the synthesizer can play, the metronome gets one of its own.
OutputChoice systemOutputs(MidiApi api, const std::string& firstPort, int onlyPort = 0);
// The names of `api`'s outputs and the built-in synthesizer in the order `ports` numbers them
// (no FirstPort), found again on every call.
std::vector<std::string> systemOutputNames(MidiApi api);

}  // namespace duzidu
