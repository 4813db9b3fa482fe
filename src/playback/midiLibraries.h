// The system's MIDI libraries, loaded when an output is first looked for rather than when the
// program starts: the ALSA library, JACK's client library and RtMidi (for the ALSA sequencer).
// A command that neither plays nor lists ports loads none of them. Their headers give the types.
#pragma once

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <rtmidi_c.h>

namespace duzidu {

// The functions called, each named as in its library.
#define DUZIDU_ALSA_FUNCTIONS(F) F(snd_lib_error_set_handler) F(snd_seq_open) F(snd_seq_close)
#define DUZIDU_JACK_FUNCTIONS(F)                                                             \
  F(jack_set_error_function) F(jack_set_info_function) F(jack_client_open)                   \
  F(jack_client_close) F(jack_get_ports) F(jack_free) F(jack_port_register) F(jack_port_name) \
  F(jack_get_sample_rate) F(jack_get_buffer_size) F(jack_on_info_shutdown)                   \
  F(jack_set_process_callback) F(jack_set_buffer_size_callback) F(jack_activate)             \
  F(jack_connect) F(jack_get_time) F(jack_time_to_frames) F(jack_port_get_buffer)            \
  F(jack_last_frame_time) F(jack_midi_clear_buffer) F(jack_midi_max_event_size)              \
  F(jack_midi_event_reserve) F(jack_frames_to_time) F(jack_midi_get_event_count)             \
  F(jack_midi_event_get)
// RtMidi's C functions make and free its objects and set an input's callback; the objects are
// otherwise used through their virtual functions, which need no symbol of the library.
#define DUZIDU_RTMIDI_FUNCTIONS(F) \
  F(rtmidi_out_create) F(rtmidi_out_free) F(rtmidi_in_create) F(rtmidi_in_free) \
  F(rtmidi_in_set_callback) F(rtmidi_in_cancel_callback)

#define DUZIDU_MIDI_POINTER(name) decltype(&::name) name;
struct AlsaLibrary {
  DUZIDU_ALSA_FUNCTIONS(DUZIDU_MIDI_POINTER)
};
struct JackLibrary {
  DUZIDU_JACK_FUNCTIONS(DUZIDU_MIDI_POINTER)
};
struct RtMidiLibrary {
  DUZIDU_RTMIDI_FUNCTIONS(DUZIDU_MIDI_POINTER)
};
#undef DUZIDU_MIDI_POINTER

// Each library is loaded by the first call and stays loaded (JACK's threads may call back into
// it until the program ends); null when it is not installed or lacks a function, which reads as
// "no such MIDI system here". The ALSA library comes with alsa-lib's error output silenced.
const AlsaLibrary* alsaLibrary();
const JackLibrary* jackLibrary();
const RtMidiLibrary* rtMidiLibrary();

}  // namespace duzidu
