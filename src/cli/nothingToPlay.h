// Why playing or rendering from a position would send nothing, so the tool says so instead of
// ending silently or writing a WAV of silence.
#pragma once

#include <cstdint>
#include <string>

#include "model/song.h"

namespace duzidu::cli {

// "every track is muted", or that `startTick` lies past the song's last event (naming where that
// is); empty when something would play.
std::string nothingToPlay(const Song& song, uint32_t startTick);

// Where the song's last event lies, as "BAR:BEAT:TICK (tick N)"; for messages.
std::string lastEventText(const Song& song);

}  // namespace duzidu::cli
