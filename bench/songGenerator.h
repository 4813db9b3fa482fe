// Songs for the benchmarks, generated in code: notes spread over the tracks, a tempo and a time
// signature, and a controller now and then, as a sequencer's file would hold them.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu::bench {

// Replaces the song with about `events` events in `tracks` tracks (at least 2), sorted, timed and
// indexed.
void generateSong(Song& song, uint32_t events, int tracks);

// Bytes of heap in use now (malloc's own count, slabs of the event pool included).
size_t heapInUse();
// The process's peak resident memory so far, in bytes.
size_t peakResident();

}  // namespace duzidu::bench
