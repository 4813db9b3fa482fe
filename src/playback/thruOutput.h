// The output MIDI thru sends to: a path of its own to the output in use (its own port of ours),
// since an output takes messages from one thread and the playback thread sends to the other.
#pragma once

#include <memory>
#include <string>

#include "playback/midiApiProbe.h"
#include "playback/midiOut.h"

namespace duzidu {

// The name of thru's port of ours.
inline constexpr const char* thruPortName = "DIZova thru";

// `api`'s output named `target` (an OutputPort's hwName), opened under thruPortName; null when
// it is not there or does not open. (The built-in synthesizer is not among them: its own output
// gives thru a path, SynthMidiOut::thruPath.)
std::unique_ptr<MidiOut> openThruOutput(MidiApi api, const std::string& target);

}  // namespace duzidu
