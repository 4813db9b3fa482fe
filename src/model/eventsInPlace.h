// Changes of a few events in a huge song that keep its list in order, its events timed and its
// index current without a pass over the song: the events changed are unlinked and linked again
// at their places, found by a search of the index, and only the stretch of the index between
// their old and new places is written again. The result is event for event what setting the
// ticks, the stable sort, the timing pass and the index rebuild give.
//
// Each needs a song whose index and time map are current; without them, or when an event that
// shapes the time map is among those changed, it takes those full passes instead. Either way the
// song comes out sorted, timed and indexed.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "model/song.h"

namespace duzidu {

// An event and the tick it goes to.
struct TickMove {
  Event* event;
  uint32_t tick;
};

// What a change did to the positions of the index, for what is built on them.
struct IndexChange {
  // The change was made in place; false when it took the full passes (then anything built on the
  // index is to be built again).
  bool inPlace = false;
  // The events that kept their count but changed their place: (old position, new position),
  // for every event whose position changed, in the order of their new positions.
  std::vector<std::pair<uint32_t, uint32_t>> moved;
};

// A run of the index replaced by another while the rest of the list stayed (an Undo or Redo of
// the ticks an edit touched), for what is built on the index: the events at positions
// [position, position + removed) were those of the ticks [from, thru), the events of those ticks
// are now at [position, position + added), and every later event moved by added - removed.
struct ReplacedRun {
  bool valid = false;
  uint32_t from = 0;
  uint32_t thru = 0;
  uint32_t position = 0;
  uint32_t removed = 0;
  uint32_t added = 0;
};

// Whether the song's index and time map are current, so that a change can be made in place.
bool indexAndTimesCurrent(const Song& song);

// The events take their new ticks. An event that comes to a tick keeps its place among the events
// there as the stable sort would: after them when it came from later in the list, before them when
// it came from earlier. No event may be named twice.
IndexChange moveEventsInPlace(Song& song, std::vector<TickMove> moves);

// New, unlinked events go into the list after every event of their tick and track, in the order
// given, as appending them and sorting would.
IndexChange insertEventsInPlace(Song& song, const std::vector<Event*>& events);

// The events leave the list and are freed.
IndexChange removeEventsInPlace(Song& song, const std::vector<Event*>& events);

// Writes positions [from, thru) of the index again from the list, the event at from - 1 being
// in its place already. The index is first sized to the song's event count.
void reindexStretch(Song& song, uint32_t from, uint32_t thru);

}  // namespace duzidu
