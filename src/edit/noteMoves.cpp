#include "edit/noteMoves.h"

#include <algorithm>

#include "model/timing.h"

namespace duzidu {

uint32_t clampTickToSong(int64_t tick) {
  return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, INT32_MAX));
}

void applyNoteMoves(Song& song, const NoteMoves& moves) {
  for (const EventMove& move : moves) song.eventIndex[move.event]->tick = clampTickToSong(move.tick);
  sortEvents(song);
  retimeSong(song);
}

}  // namespace duzidu
