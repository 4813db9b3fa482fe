/*
 * Turns gathered note moves into tick moves on the song's events, clamping each target tick, and
 * hands them all to one in-place move.
 */
#include "edit/noteMoves.h"

#include <algorithm>

#include "model/eventsInPlace.h"

namespace duzidu {

uint32_t clampTickToSong(int64_t tick) {
  return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, INT32_MAX));
}

void applyNoteMoves(Song& song, const NoteMoves& moves) {
  std::vector<TickMove> ticks;
  ticks.reserve(moves.size());
  for (const EventMove& move : moves)
    ticks.push_back({song.eventIndex[move.event], clampTickToSong(move.tick)});
  moveEventsInPlace(song, std::move(ticks));
}

}  // namespace duzidu
