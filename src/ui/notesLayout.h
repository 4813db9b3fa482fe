// Where the Notes view puts the keys and the bars: shared by its geometry and its painting.
#pragma once

#include <cstdint>

#include "model/positionText.h"
#include "model/song.h"
#include "model/timing.h"
#include "tracks/noteIndex.h"

namespace duzidu::notesLayout {

inline constexpr int topPitch = pitchCount - 1;

inline bool isBlackKey(int pitch) {
  switch (pitch % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

// The first tick of the bar the tick lies in.
inline uint32_t barStartAt(const Song& song, uint32_t tick) {
  const uint32_t start = positionToTick(song, {tickToPosition(song, tick).bar, 0, 0});
  return start <= tick ? start : 0;
}

}  // namespace duzidu::notesLayout
