// Moves of single events to new ticks, gathered first and applied at once inside an edit bracket:
// what Quantize and Humanize decide per note.
#pragma once

#include <cstdint>
#include <vector>

#include "model/song.h"

namespace duzidu {

struct EventMove {
  uint32_t event;  // the event's index in the song's event index
  int64_t tick;    // where it goes; kept within 0 ... 2^31 - 1
};
using NoteMoves = std::vector<EventMove>;

// Ticks stay within 0 ... 2^31 - 1, the ticks the list's order can hold.
uint32_t clampTickToSong(int64_t tick);

// Sets the ticks (the song's event index must be current) and puts the events in their places
// and times (in place where it can, model/eventsInPlace.h), leaving the index current. Events
// that come to the same tick keep their list order, so a note's end stays after its start.
void applyNoteMoves(Song& song, const NoteMoves& moves);

}  // namespace duzidu
