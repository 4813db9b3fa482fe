// Edit > Delete, Clear and Slide: the dialog-less edits of a range of ticks of some tracks. The
// marks stay as they are.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

// Ticks stay below 2^31, since the list is ordered by ticks read as signed numbers: edits that
// move events later stop there.
inline uint32_t clampTick(uint64_t tick) {
  return tick > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(tick);
}

// The length of the range in the song: thru - from, or for the whole song the tick of its last
// event (0 without events). What the Slide command moves by.
uint32_t rangeLength(const Song& song, const Range& range);

// Each is refused while the song is busy or without memory for the undo snapshot, and has
// nothing to do in a song without events. The whole song runs from 0 to its last event. Delete
// and Clear touch only what the range's filter passes; Slide moves every event of the tracks.
// Delete removes the range's events and pulls the later events of its tracks earlier by the
// range's length.
EditResult deleteRange(Document& doc, const Range& range);
// Removes the range's events; nothing moves.
EditResult clearRange(Document& doc, const Range& range);
// Moves every event of the range's tracks at or after the range's start later by `amount` ticks.
EditResult slideRange(Document& doc, const Range& range, uint32_t amount);

}  // namespace duzidu
