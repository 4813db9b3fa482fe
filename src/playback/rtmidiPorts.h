// The outputs the RtMidi library reaches: the MIDI input ports other programs offer through the
// ALSA sequencer or JACK, as hardware outputs of the system's MIDI subsystem.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playback/midiApiProbe.h"
#include "playback/systemRtmidi.h"

namespace duzidu {

// In the order the system gives them; none for MidiApi::None or when the system refuses.
// Never throws and prints nothing.
std::vector<std::unique_ptr<HardwareOutput>> listRtMidiOutputs(MidiApi api);
// true when a port of any program (ours included) is named `portName`.
bool rtMidiPortNameTaken(MidiApi api, const std::string& portName);

}  // namespace duzidu
