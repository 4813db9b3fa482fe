// Song -> Standard MIDI File image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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
// Whether a song in time order may hold such a gap: false when none of its ticks and track ends
// lies beyond maxVarLen, as no gap can then be longer.
bool mayHoldLongGap(const Song& song);

// Where the image goes: `size` bytes for the writer to fill, or null (with the reason in `error`)
// when they cannot be had. Asked once, after the song has been found writable.
using SmfOutput = std::function<uint8_t*(size_t size, std::string* error)>;

// Builds the image in the bytes `output` gives, each byte written once. Fails, with the reason in
// `error`, when a delta time or a data length does not fit a variable-length quantity (before
// `output` is asked) or when `output` fails.
bool writeSmf(const Song& song, const SmfOutput& output, std::string* error = nullptr);
// The same into `out`; `out` is unspecified on failure.
bool writeSmf(const Song& song, std::vector<uint8_t>& out, std::string* error = nullptr);

}  // namespace duzidu
