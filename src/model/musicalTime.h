// A musical position: bar, beat within the bar and tick within the beat, all counted from 0.
// Each field is wide enough for any song: bars up to a tick each, beats up to the 255 a time
// signature allows, ticks up to a whole-note beat at division 32767 (131068); typed positions
// may hold more, which the conversions take as they stand.
#pragma once

#include <compare>
#include <cstdint>

namespace duzidu {

struct MusicalTime {
  uint32_t bar = 0;
  uint32_t beat = 0;
  uint32_t tick = 0;

  // In the order of the song: by bar, then beat, then tick.
  auto operator<=>(const MusicalTime&) const = default;
};

}  // namespace duzidu
