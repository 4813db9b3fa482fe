// An input of the ALSA sequencer, read through an RtMidi client of its own opened with the port.
// Arrivals carry the steady clock's time as RtMidi's thread hands them on.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "playback/midiIn.h"

namespace duzidu {

// The ALSA sequencer's readable ports that are not ours, in the order the sequencer gives them;
// none when there is no sequencer. Prints nothing.
std::vector<std::string> alsaMidiSources();
// Not yet open; `source` is a name alsaMidiSources gave.
std::unique_ptr<MidiIn> makeAlsaMidiIn(std::string source);

}  // namespace duzidu
