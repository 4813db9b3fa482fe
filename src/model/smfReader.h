// Standard MIDI File image -> song. Tolerant: irregular content is recorded in `warnings`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/song.h"

namespace duzidu {

// Fills `song` (cleared first) with the events, untimed. Within a track they keep the file's order;
// the tracks are merged by tick (then track number) as they are read, so sortEvents afterwards
// usually has nothing left to do. Returns 0 when at least one event was read, 1 when none was.
int readSmf(const uint8_t* image, size_t size, Song& song);

}  // namespace duzidu
