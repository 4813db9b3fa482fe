// FluidSynth, loaded when the built-in synthesizer is first needed rather than when the program
// starts: the library pulls in some fifty audio and desktop libraries (PulseAudio, SDL2, glib...)
// that a command which neither plays nor renders has no use for. Its header gives the types.
#pragma once

#include <fluidsynth.h>

#include <string>

namespace duzidu {

// The functions the built-in synthesizer calls, each named as in FluidSynth.
#define DUZIDU_FLUID_FUNCTIONS(F)                                                          \
  F(fluid_set_log_function) F(fluid_is_soundfont) F(new_fluid_settings)                     \
  F(delete_fluid_settings) F(fluid_settings_setstr) F(fluid_settings_setint)                \
  F(fluid_settings_setnum) F(fluid_settings_getint) F(fluid_settings_getnum)                \
  F(new_fluid_synth) F(delete_fluid_synth) F(fluid_synth_sfload)                           \
  F(new_fluid_audio_driver) F(new_fluid_audio_driver2) F(delete_fluid_audio_driver)       \
  F(fluid_synth_process) F(fluid_synth_sysex)                                              \
  F(fluid_synth_noteoff) F(fluid_synth_noteon) F(fluid_synth_key_pressure) F(fluid_synth_cc) \
  F(fluid_synth_program_change) F(fluid_synth_channel_pressure) F(fluid_synth_pitch_bend)  \
  F(fluid_synth_write_s16) F(fluid_synth_get_program) F(fluid_synth_get_cc)                \
  F(fluid_synth_get_active_voice_count)

struct FluidLibrary {
#define DUZIDU_FLUID_POINTER(name) decltype(&::name) name;
  DUZIDU_FLUID_FUNCTIONS(DUZIDU_FLUID_POINTER)
#undef DUZIDU_FLUID_POINTER
};

// The library, loaded by the first call; null, with the reason in `error`, when it is not
// installed or lacks a function. A failure is remembered: the library is not looked for again.
const FluidLibrary* fluidLibrary(std::string* error = nullptr);
// Whether this process has loaded the library.
bool fluidLibraryLoaded();

// Tests: the file name to load instead of the one the program was built against (empty: that one
// again); the next call loads afresh. Only while no synthesizer exists.
void setFluidLibraryFile(const std::string& file);

}  // namespace duzidu
