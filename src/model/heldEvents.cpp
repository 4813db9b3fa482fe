/*
 * Moves a song's event list out into a HeldEvents (first, last, count, bytes) and back, builds
 * such a list from an event buffer's records, writes one back to records with end-of-track
 * markers, and frees one. takeEvents empties the song; giveEvents restores the list and empties
 * the holder, so the events have one owner at a time.
 */
#include "model/heldEvents.h"

namespace duzidu {

namespace {

// The pool's block for an event: its header and data in whole size classes of 8 bytes.
uint64_t blockBytes(const Event& event) { return (sizeof(Event) + event.length + 7) / 8 * 8; }

}  // namespace

HeldEvents takeEvents(Song& song) {
  HeldEvents held{song.firstEvent, song.lastEvent, song.eventCount, 0};
  for (const Event* event = held.first; event; event = event->next())
    held.bytes += blockBytes(*event);
  song.firstEvent = song.lastEvent = nullptr;
  song.eventCount = 0;
  song.eventIndex.clear();  // keeps its capacity for the rebuild
  song.timeMap.valid = false;
  return held;
}

void giveEvents(Song& song, HeldEvents& held) {
  song.firstEvent = held.first;
  song.lastEvent = held.last;
  song.eventCount = held.count;
  song.timeMap.valid = false;
  held = {};
}

bool eventsFromRecords(EventBuffer* records, HeldEvents& held) {
  HeldEvents made;
  rewindEventBuffer(records);
  for (;;) {
    Event* event = readEventRecord(records);
    // A null record means either the buffer's end or a failed allocation; only the end ends the
    // loop.
    if (!event) {
      if (eventBufferAtEnd(records)) break;
      freeHeldEvents(made);  // no memory for the event
      return false;
    }
    event->setPrev(made.last);
    if (made.last)
      made.last->setNext(event);
    else
      made.first = event;
    made.last = event;
    ++made.count;
    made.bytes += blockBytes(*event);
  }
  // held changes only on success; on failure it is left as it was.
  held = made;
  return true;
}

EventBuffer* snapshotHeldEvents(const HeldEvents& held, int16_t format, int16_t trackCount,
                                int16_t division, const std::vector<uint32_t>& trackEnds) {
  // Each record takes the fixed size plus its data: two events of lengths 3 and 0 with trackEnds
  // {480, 0} need three fixed sizes plus 3 bytes.
  uint64_t size = 0;
  for (const Event* event = held.first; event; event = event->next())
    size += eventRecordFixedSize + event->length;
  for (uint32_t end : trackEnds)
    if (end) size += eventRecordFixedSize;
  EventBuffer* buffer = createEventBuffer(format, trackCount, division, size);
  bool complete = buffer != nullptr;
  for (const Event* event = held.first; complete && event; event = event->next())
    complete = appendEventRecord(buffer, *event, event->tick, event->track);
  // The end-of-track meta is appended at each nonzero tick in trackEnds, on the track of that
  // position.
  Event end{};
  end.status = statusMeta;
  end.metaType = metaEndOfTrack;
  for (size_t t = 0; complete && t < trackEnds.size(); ++t) {
    if (trackEnds[t])
      complete = appendEventRecord(buffer, end, trackEnds[t], static_cast<int16_t>(t));
  }
  if (!complete) {
    freeEventBuffer(buffer);
    return nullptr;
  }
  finishEventBuffer(buffer);
  return buffer;
}

void freeHeldEvents(HeldEvents& held) {
  for (Event* event = held.first; event;) {
    // Read before freeing, since the link is gone with the event.
    Event* next = event->next();
    freeEvent(event);
    event = next;
  }
  held = {};
}

}  // namespace duzidu
