// Real time and musical position of events: one pass over the list, and point conversions.
// Real times are exact: a tick's time is the sum, over the tempos before it, of ticks times
// microseconds per quarter note divided by ticks per quarter note, kept in integers (timeMap.h)
// and rounded once, to the nearest millisecond (half up), where a time is shown or played.
#pragma once

#include <cstdint>

#include "model/musicalTime.h"
#include "model/song.h"

namespace duzidu {

struct TimeSignature {
  uint32_t numerator;
  uint32_t denominator;  // 2^d
};

// Ticks per quarter note as the timing uses it: the division, 96 when it is 0, and for SMPTE
// divisions the ticks of half a second (a quarter at the default tempo).
uint32_t ticksPerQuarter(const Song& song);

// Gives every event its time and the song its time map. 1 when the song has no events, else 0.
int retimeSong(Song& song);

// Gathers a time map from the events handed to it in list order.
class TimeMapBuilder {
 public:
  explicit TimeMapBuilder(const Song& song);
  void add(const Event& event);
  // The exact time of a tick at or after the last tempo added.
  uint64_t timeAt(uint32_t tick) const;
  TimeMap finish();

 private:
  const Song& song_;
  TimeMap map_;
};

// Calls `use` with the song's time map while it is current, else with one gathered from the list
// now (slow but right), and returns what it returns.
template <typename Use>
auto withTimeMap(const Song& song, Use use) {
  if (song.timeMap.valid && song.timeMap.division == song.division) return use(song.timeMap);
  TimeMapBuilder builder(song);
  for (const Event* event = song.firstEvent; event; event = event->next()) builder.add(*event);
  return use(builder.finish());
}

// Need a current eventIndex.
Event* findEventAtTick(const Song& song, uint32_t tick);
Event* findEventAtMs(const Song& song, uint32_t ms);

// Quarter notes per minute in tenths (rounded half up) as the timing runs them from the tick on,
// after every event at the tick: 600,000,000 / the tempo, and for an SMPTE division the pace of
// its ticks per quarter note at its frame rate.
uint32_t tempoTenthsAt(const Song& song, uint32_t tick);
// The time signature from the tick on, after every event at the tick (4/4 without one).
TimeSignature timeSignatureAt(const Song& song, uint32_t tick);

// The exact time of the tick, rounded half up to whole milliseconds; at most 2^32 - 1.
uint32_t tickToMs(const Song& song, uint32_t tick);
// The tick whose exact time lies nearest to ms (the earlier of two as near), so a tick's shown
// time leads back to it wherever ticks last a millisecond or more.
uint32_t msToTick(const Song& song, uint32_t ms);
// An event's position is that of its tick.
MusicalTime tickToPosition(const Song& song, uint32_t tick);
// Beats and ticks beyond their bar and beat count on; a position past the last tick there is
// gives 2^32 - 1.
uint32_t positionToTick(const Song& song, MusicalTime position);

// The bar of a tick, valid from the tick up to `end`: the next bar or time signature. Lets a walk
// through the list find its bars without a search per event.
struct BarSpan {
  uint32_t bar;
  uint64_t end;
};
BarSpan barSpanAt(const Song& song, uint32_t tick);

// Links the event after every event at or before its tick and fills its timeMs.
void insertEventAtTick(Song& song, Event* event);

}  // namespace duzidu
