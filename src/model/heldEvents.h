// An event list taken off its song whole, held apart from it: what an undo step keeps after an
// Undo or Redo traded the song's list for another instead of copying it into records. Trading it
// back costs a few pointers.
#pragma once

#include <cstdint>
#include <vector>

#include "model/eventBuffer.h"
#include "model/song.h"

namespace duzidu {

struct HeldEvents {
  Event* first = nullptr;
  Event* last = nullptr;
  uint32_t count = 0;
  uint64_t bytes = 0;  // the memory of the events' blocks
};

// The song's events, linked as they are, leaving the song without any (and without an index).
HeldEvents takeEvents(Song& song);
// The held events become the song's list, in their order, untimed and unindexed; the song must
// have none. `held` is left empty.
void giveEvents(Song& song, HeldEvents& held);
// New events from the buffer's records, in their order. false, with nothing made, when the
// memory cannot be had.
bool eventsFromRecords(EventBuffer* records, HeldEvents& held);
// The records of a whole song's snapshot (snapshotSong) of the held events with the header
// values and track ends given; null when the memory cannot be had.
EventBuffer* snapshotHeldEvents(const HeldEvents& held, int16_t format, int16_t trackCount,
                                int16_t division, const std::vector<uint32_t>& trackEnds);
void freeHeldEvents(HeldEvents& held);

}  // namespace duzidu
