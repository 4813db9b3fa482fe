// Which MIDI system this machine offers, found without printing anything and without starting a
// server.
#pragma once

#include <string>

namespace duzidu {

enum class MidiApi { None, AlsaSequencer, Jack };

bool alsaSequencerPresent();
// A JACK server runs (the one JACK_DEFAULT_SERVER names, else the default one).
bool jackServerRunning();

// The ALSA sequencer when there is one, else JACK when a server runs; `preference` "jack" (any
// case) puts JACK first.
MidiApi chooseMidiApi(const std::string& preference);
const char* midiApiName(MidiApi api);

}  // namespace duzidu
