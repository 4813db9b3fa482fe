// Songs for the benchmarks, generated in code: notes spread over the tracks, a tempo and a time
// signature, and a controller now and then, as a sequencer's file would hold them.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu::bench {

// Replaces the song with about `events` events in `tracks` tracks (at least 2), sorted, timed and
// indexed, laid out in memory as if loaded from a file.
void generateSong(Song& song, uint32_t events, int tracks);

// Writes the song to a file image and reads it back (sorted, timed, indexed), so its events lie in
// memory as a loaded song's do.
void reloadAsFromFile(Song& song);

// The process's resident memory now, in bytes.
size_t residentNow();
// The process's peak resident memory so far, in bytes.
size_t peakResident();

}  // namespace duzidu::bench
