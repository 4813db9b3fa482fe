// The song's time map: what the tempo and time-signature events make of the ticks, gathered in
// one pass so that the timing answers for any tick without walking the list.
#pragma once

#include <cstdint>
#include <vector>

namespace duzidu {

struct Event;

// Times are kept exact, as integers in time units: 1/scale of a microsecond, where scale is the
// ticks per quarter note (an SMPTE division: its ticks per second in hundredths). A tick then
// lasts `rate` units: the tempo in microseconds per quarter note (an SMPTE division: 10^8).
// No sum of a song's ticks times a rate leaves 64 bits: 2^32 ticks of at most 2^27 units.
struct TempoPoint {
  uint32_t tick;
  uint32_t rate;  // time units per tick from this tick on; never 0
  uint64_t time;  // the exact time of the tick
};

// Any change to the list's links leaves the map invalid until the index is rebuilt.
struct TimeMap {
  bool valid = false;
  int16_t division = 0;  // the division the times were computed for
  uint32_t scale = 1;
  std::vector<TempoPoint> tempos;  // by tick, one per tick, the first at tick 0
  std::vector<const Event*> signatures;  // the time-signature events in list order
};

}  // namespace duzidu
