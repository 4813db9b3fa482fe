// Real time and musical position of events: one pass over the list, and point conversions that
// continue from the nearest event at or before a time.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu {

// bar (14 bits) : beat (5 bits) : tick within the beat (13 bits), all counted from 0.
using MusicalTime = uint32_t;

constexpr MusicalTime packPosition(uint32_t bar, uint32_t beat, uint32_t tick) {
  return (bar << 18) | ((beat & 0x1F) << 13) | (tick & 0x1FFF);
}
constexpr uint32_t positionBar(MusicalTime p) { return p >> 18; }
constexpr uint32_t positionBeat(MusicalTime p) { return (p >> 13) & 0x1F; }
constexpr uint32_t positionTick(MusicalTime p) { return p & 0x1FFF; }

struct TimeSignature {
  uint32_t numerator;
  uint32_t denominator;  // 2^d
};

// Ticks per quarter note as the timing uses it: the division, 96 when it is 0, and for SMPTE
// divisions the ticks of half a second (a quarter at the default tempo).
uint32_t ticksPerQuarter(const Song& song);

// 1 when the song has no events, else 0.
int retimeSong(Song& song);

// Need a current eventIndex.
Event* findEventAtTick(const Song& song, uint32_t tick);
Event* findEventAtMs(const Song& song, uint32_t ms);
Event* findEventAtPosition(const Song& song, MusicalTime position);

// Microseconds per tick at the event (the default tempo without one); never 0.
uint32_t tempoAt(const Song& song, const Event* event);
TimeSignature timeSignatureAt(const Song& song, const Event* event);

uint32_t tickToMs(const Song& song, uint32_t tick);
uint32_t msToTick(const Song& song, uint32_t ms);
MusicalTime tickToPosition(const Song& song, uint32_t tick);
uint32_t positionToTick(const Song& song, MusicalTime position);

// Links the event after every event at or before its tick and fills its timeMs and position.
void insertEventAtTick(Song& song, Event* event);

}  // namespace duzidu
