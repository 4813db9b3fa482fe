// The built-in synthesizer as one more output of the system's MIDI subsystem, named
// "Built-in synthesizer". A live one starts its audio with the first message and stops it when
// its last link goes, which the MIDI output's shut-down does.
#pragma once

#include <memory>
#include <string>

#include "playback/builtinSynth.h"
#include "playback/systemRtmidi.h"

namespace duzidu {

// Plays through `synth`, which must outlive the output and its links.
std::unique_ptr<HardwareOutput> makeSynthOutput(BuiltinSynth& synth);
// A live synthesizer of its own when the settings allow it, a sound font is there and an audio
// output opens; otherwise null, quietly, with the reason in `absence`.
std::unique_ptr<HardwareOutput> makeLiveSynthOutput(const SynthSettings& settings,
                                                    std::string* absence = nullptr);

}  // namespace duzidu
