// The inputs of this machine: the MIDI output ports other programs offer on the ALSA sequencer
// (read through RtMidi) or on a JACK server (read through our own JACK client), found quietly, in
// a stable order, ours left out.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "playback/midiApiProbe.h"
#include "playback/midiIn.h"

namespace duzidu {

// The name of the one input port of ours.
inline constexpr const char* inputPortName = "DIZova in";

// As the system gives them, then the ALSA sequencer's "Midi Through" port last, and names that
// contain `inputPort` (when it is not empty) first. Returns indexes into `names`.
std::vector<size_t> orderInputNames(const std::vector<std::string>& names,
                                    const std::string& inputPort);
// `api`'s inputs in that order (no InputPort), not yet open; none when there are none. Never
// throws and prints nothing.
std::vector<std::unique_ptr<MidiIn>> systemInputs(MidiApi api);
// Their names, found again on every call: what `ports --input` lists.
std::vector<std::string> systemInputNames(MidiApi api);
// The input to read: number `onlyPort` (from 1, in systemInputNames's order) when given, else
// the first in the order with `inputPort` (the profile's "InputPort") first. Null when there is
// no such input.
std::unique_ptr<MidiIn> chooseInput(MidiApi api, const std::string& inputPort, int onlyPort = 0);

}  // namespace duzidu
