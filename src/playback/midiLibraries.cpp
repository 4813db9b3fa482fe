#include "playback/midiLibraries.h"

#include <dlfcn.h>

namespace duzidu {

namespace {

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

// Each table is filled once, whoever asks first (a static local's start is thread-safe); a
// library that does not load is not looked for again.
#define DUZIDU_MIDI_RESOLVE(name)                                              \
  found.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));    \
  complete = complete && found.name != nullptr;
#define DUZIDU_MIDI_LOADER(Table, FUNCTIONS, file, ready)                      \
  const Table* library = []() -> const Table* {                                \
    void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);                      \
    if (!handle) return nullptr;                                               \
    static Table found{};                                                      \
    bool complete = true;                                                      \
    FUNCTIONS(DUZIDU_MIDI_RESOLVE)                                             \
    if (!complete) {                                                           \
      ::dlclose(handle);                                                       \
      return nullptr;                                                          \
    }                                                                          \
    ready;                                                                     \
    return &found;                                                             \
  }();

const AlsaLibrary* alsaLibrary() {
  // A missing sound device is an ordinary state here, not something to print about.
  static DUZIDU_MIDI_LOADER(AlsaLibrary, DUZIDU_ALSA_FUNCTIONS, DUZIDU_ALSA_LIBRARY,
                            found.snd_lib_error_set_handler(ignoreAlsaError))
  return library;
}

const JackLibrary* jackLibrary() {
  static DUZIDU_MIDI_LOADER(JackLibrary, DUZIDU_JACK_FUNCTIONS, DUZIDU_JACK_LIBRARY, (void)0)
  return library;
}

const RtMidiLibrary* rtMidiLibrary() {
  static DUZIDU_MIDI_LOADER(RtMidiLibrary, DUZIDU_RTMIDI_FUNCTIONS, DUZIDU_RTMIDI_LIBRARY, (void)0)
  return library;
}

#undef DUZIDU_MIDI_LOADER
#undef DUZIDU_MIDI_RESOLVE

}  // namespace duzidu
