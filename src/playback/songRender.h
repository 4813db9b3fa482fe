// Rendering the song to a WAV file: Play, with the built-in synthesizer as the only port and a
// clock that follows the audio instead of the wall clock.
#pragma once

#include <cstdint>
#include <string>

#include "model/song.h"
#include "playback/builtinSynth.h"
#include "playback/wavWriter.h"

namespace duzidu {

// The release of the last notes: the audio ends this long after the song's last event.
inline constexpr uint32_t renderTailMs = 2000;

// Plays the song from `startTick` through the transport and the playback thread (chase
// included; muted tracks stay silent) into `wav`, which starts at the start tick and ends
// renderTailMs after the last event. `synth` and `wav` must be open at `sampleRate`; the caller
// finishes the file. For the run the render subsystem and the system playback engine are
// installed; afterwards the MIDI subsystem installed before and the silent engine are back.
// false, with nothing played, when the audio would not fit a WAV file.
bool renderSong(Song& song, BuiltinSynth& synth, WavWriter& wav, uint32_t startTick, int sampleRate,
                std::string* error = nullptr);

}  // namespace duzidu
