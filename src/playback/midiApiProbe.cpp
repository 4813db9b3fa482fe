/*
 * Probes each MIDI system by opening and at once closing a handle. For ALSA this is a non-blocking
 * sequencer; for JACK it is a client told not to start a server, with JACK's error and info output
 * sent to a function that does nothing. chooseMidiApi tries them in the order the preference sets.
 */
#include "playback/midiApiProbe.h"

#include <strings.h>

#include "playback/midiLibraries.h"

namespace duzidu {

namespace {

void quietJack(const char*) {}

}  // namespace

bool alsaSequencerPresent() {
  const AlsaLibrary* alsa = alsaLibrary();
  if (!alsa) return false;
  snd_seq_t* handle = nullptr;
  if (alsa->snd_seq_open(&handle, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0)
    return false;
  alsa->snd_seq_close(handle);
  return true;
}

bool jackServerRunning() {
  const JackLibrary* jack = jackLibrary();
  if (!jack) return false;
  jack->jack_set_error_function(quietJack);
  jack->jack_set_info_function(quietJack);
  jack_client_t* client = jack->jack_client_open("duzidu-probe", JackNoStartServer, nullptr);
  if (!client) return false;
  jack->jack_client_close(client);
  return true;
}

MidiApi chooseMidiApi(const std::string& preference) {
  // Any other preference, the empty one included, puts the ALSA sequencer first.
  bool jackFirst = strcasecmp(preference.c_str(), "jack") == 0;
  if (jackFirst && jackServerRunning()) return MidiApi::Jack;
  if (alsaSequencerPresent()) return MidiApi::AlsaSequencer;
  if (!jackFirst && jackServerRunning()) return MidiApi::Jack;
  return MidiApi::None;
}

const char* midiApiName(MidiApi api) {
  switch (api) {
    case MidiApi::AlsaSequencer: return "ALSA sequencer";
    case MidiApi::Jack: return "JACK";
    default: return "none";
  }
}

}  // namespace duzidu
