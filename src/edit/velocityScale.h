// Edit > Velocity scale: sets note-on velocities along a straight ramp over a range.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

struct VelocityRamp {
  int32_t start = 100;
  int32_t end = 100;
  bool percents = true;  // the values are percentages of each note's velocity
};

// The reason a ramp is refused; empty when it is valid (not negative, and at most 127 as
// absolute velocities).
std::string velocityRampRefusal(const VelocityRamp& ramp);

// Sets the velocities of the sounding note-ons in the range: the ramp runs from the range's start
// to its end, over the whole song (tick 0 to the last event) when the range is the whole song.
// Refused when the song is busy or the ramp is invalid; nothing to do in a song without events.
EditResult velocityScale(Document& doc, const Range& range, const VelocityRamp& ramp);

}  // namespace duzidu
