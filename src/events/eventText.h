// The event-name and parameter columns of an event list row.
#pragma once

#include <cstddef>

#include "model/song.h"

namespace duzidu {

// Buffer sizes in bytes, NUL included: a name is at most 16 characters, parameters at most 160
// (a SysEx dump of 51 bytes plus "...").
inline constexpr std::size_t eventNameSize = 17;
inline constexpr std::size_t eventParamsSize = 161;

// The parameters of an event whose data do not fit its kind.
inline constexpr const char* invalidParamsText = " ??? Invalid ???";

// Fills both buffers. Reads only status, metaType, length and data; allocates nothing.
// Text meta events (types 1-7) keep their bytes as stored, up to a zero byte and at most 158 of
// them; the window decides how to show them. Where a text that is UTF-8 would be cut inside a
// character, the cut moves back to the start of that character so the shown part stays UTF-8.
// A time signature's denominator is shown as 2^d1, written out as "2^n" once it no longer fits
// 32 bits (d1 of 32 or more).
void eventText(const Event& event, char* name, char* params);

}  // namespace duzidu
