// The song's time map: what the tempo and time-signature events make of the ticks, gathered in
// one pass so that the timing answers for any tick without walking the list, and events need not
// carry their positions.
#pragma once

#include <cstdint>
#include <vector>

#include "model/musicalTime.h"

namespace duzidu {

// Times are kept exact, as integers in time units: 1/scale of a microsecond, where scale is the
// ticks per quarter note (an SMPTE division: its ticks per second in hundredths). A tick then
// lasts `rate` units: the tempo in microseconds per quarter note (an SMPTE division: 10^8).
// No sum of a song's ticks times a rate leaves 64 bits: 2^32 ticks of at most 2^27 units.
struct TempoPoint {
  uint32_t tick;
  uint32_t rate;  // time units per tick from this tick on; never 0
  uint64_t time;  // the exact time of the tick
};

// A time signature from its tick on. Its position is that of its tick, counted in its own bars
// and beats (a signature in the middle of a beat or bar carries what the new beat or bar holds).
struct MeterPoint {
  uint32_t tick;
  uint32_t numerator;    // as the event gives them
  uint32_t denominator;  // 2^d
  uint32_t barBeats;     // never 0
  uint32_t beatTicks;    // never 0
  MusicalTime position;
};

// Built by the timing pass and with the index; linking or unlinking a tempo or time signature,
// sorting, or another division leaves it invalid until then.
struct TimeMap {
  bool valid = false;
  int16_t division = 0;  // the division the times were computed for
  uint32_t scale = 1;
  std::vector<TempoPoint> tempos;  // by tick, one per tick, the first at tick 0
  std::vector<MeterPoint> meters;  // the same
};

}  // namespace duzidu
