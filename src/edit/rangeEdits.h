// Edit > Delete, Clear and Slide: the dialog-less edits of the marked range of the selected
// tracks. The marks stay as they are.
#pragma once

#include <cstdint>

#include "document/document.h"
namespace duzidu {

// Ticks stay below 2^31, since the list is ordered by ticks read as signed numbers: edits that
// move events later stop there.
inline uint32_t clampTick(uint64_t tick) {
  return tick > INT32_MAX ? INT32_MAX : static_cast<uint32_t>(tick);
}

// Each returns true when the song was changed; false when the song was busy or has no events.
// Delete and Clear touch only what the event list's filter shows while edits follow it; Slide
// moves every event of the tracks.
// Delete removes the range's events and pulls the later events of the same tracks earlier by the
// range's length.
bool deleteRange(Document& doc);
// Removes the range's events; nothing moves.
bool clearRange(Document& doc);
// Moves every event at or after the range's start later by the range's length.
bool slideRange(Document& doc);

}  // namespace duzidu
