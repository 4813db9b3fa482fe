// Song -> Standard MIDI File image.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace duzidu {

// The largest delta time or data length a variable-length quantity of four bytes can carry.
inline constexpr uint32_t maxVarLen = 0x0FFFFFFF;

// Why the song cannot be written: the first gap (in list order) between two events of a track, or
// between its last event and its end, longer than maxVarLen ticks, as writeSmf names it; empty
// when there is none.
std::string longGapReason(const Song& song);

// Builds the image in `out`. Fails, with the reason in `error`, only when a delta time or a data
// length does not fit a variable-length quantity; `out` is then unspecified.
bool writeSmf(const Song& song, std::vector<uint8_t>& out, std::string* error = nullptr);

}  // namespace duzidu
