// Edit > Velocity scale: sets note-on velocities along a straight ramp over the marked range.
#pragma once

#include <cstdint>

#include "document/document.h"
namespace duzidu {

// The Velocity Scale dialog's values, kept between runs by the edit settings.
extern int32_t rampStart;
extern int32_t rampEnd;
extern int32_t rampPercents;  // nonzero: the values are percentages of each note's velocity

// The command with its dialog. true when the song was changed; false when the song was busy,
// the dialog was cancelled or the values were refused (negative, or above 127 as absolute
// velocities; empty song).
bool velocityScale(Document& doc);

}  // namespace duzidu
