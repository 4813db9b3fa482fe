// The outputs other programs offer: the MIDI input ports of the ALSA sequencer, reached through
// the RtMidi library, or of a JACK server, reached through our own JACK client
// (playback/jackMidiOut.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playback/midiApiProbe.h"
#include "playback/midiOut.h"

namespace duzidu {

// In the order the system gives them, not yet open; none for MidiApi::None or when the system
// refuses. Never throws and prints nothing.
std::vector<std::unique_ptr<MidiOut>> listRtMidiOutputs(MidiApi api);
// true when a port of any program (ours included) is named `portName`.
bool rtMidiPortNameTaken(MidiApi api, const std::string& portName);

}  // namespace duzidu
