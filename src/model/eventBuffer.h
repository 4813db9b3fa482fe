// A packed copy of a set of events with the header values of their song, in one growable heap
// block: what the private clipboard and the undo snapshots hold.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/song.h"

namespace duzidu {

// The block's header; records follow it back to back, unaligned:
// tick u32, track s16, length u32, status u8, metaType u8, then `length` data bytes.
struct EventBuffer {
  int16_t format;
  int16_t trackCount;
  int16_t division;
  int16_t unused;
  uint32_t used;      // bytes in use, this header included
  uint32_t position;  // the capacity while appending; the read offset once finished
};

inline constexpr uint32_t eventBufferStep = 65536;
inline constexpr uint32_t eventRecordFixedSize = 12;

// Null when the memory cannot be had. `sizeHint` reserves room for that many record bytes.
EventBuffer* createEventBuffer(int16_t format, int16_t trackCount, int16_t division,
                               size_t sizeHint = 0);
// false when the buffer cannot grow; the buffer is then unchanged and still valid.
// The buffer may move.
bool appendEventRecord(EventBuffer*& buffer, const Event& event, uint32_t tick, int16_t track);
// Shrinks the block to its used size (it may move) and rewinds it.
void finishEventBuffer(EventBuffer*& buffer);
void freeEventBuffer(EventBuffer* buffer);
void rewindEventBuffer(EventBuffer* buffer);
// A new unlinked event from the record at the read position, or null at the end (or when no
// event can be allocated).
Event* readEventRecord(EventBuffer* buffer);
// Whether no whole record is left at the read position.
bool eventBufferAtEnd(const EventBuffer* buffer);
inline bool eventBufferEmpty(const EventBuffer* buffer) {
  return buffer->used <= sizeof(EventBuffer);
}
// The `count` events after `after` (from the head when null) give way to the buffer's records,
// in their order, untimed. Each record goes into the block of the song's event at its place in
// the run when that block holds it, so putting back a run whose events kept their sizes
// allocates nothing. The index is left as it was, for the caller to rebuild. false, with the
// song unchanged, when the memory cannot be had.
bool replaceEventRun(Song& song, Event* after, uint32_t count, const EventBuffer* records);
// Swaps the `count` events from `first` on with the buffer's records, in place: each event takes
// its record's values and the record the event's, so swapping again goes back. Costs one pass and
// no memory, which makes Undo and Redo of an edit that kept the events' sizes (Transpose, Slide, a
// changed value) cheaper than the edit. Only when the buffer holds exactly `count` records and
// each has its event's number of data bytes; false, with both unchanged, otherwise. The events
// keep their links, index places and times, for the caller to renew.
bool swapEventRecords(Event* first, uint32_t count, EventBuffer* records);
// The same for a whole song and its snapshot (snapshotSong): the song takes the snapshot's events,
// header values and track ends, the snapshot the song's. Only when the snapshot holds as many
// events and track ends as the song, each event of its record's size; false, with both
// unchanged, otherwise. The list comes out in the snapshot's order, neither sorted nor timed.
bool swapSnapshot(Song& song, EventBuffer* snapshot);
// Records that would be read from the start.
uint32_t eventBufferRecordCount(const EventBuffer* buffer);

// Whether a snapshot holds a gap between two events of a track, or between its last event and its
// end, longer than a file can hold (as longGapReason finds in a song).
bool snapshotHasLongGap(const EventBuffer* buffer);

// Tests: blocks larger than this many bytes cannot be allocated; 0 lifts the limit.
void setEventBufferMemoryLimit(size_t bytes);

// The bytes a snapshot of the song takes, its header included.
uint64_t snapshotSize(const Song& song);
// A finished buffer of the song's whole event list, `size` bytes as snapshotSize gave them; null
// when the memory cannot be had. The tracks' ends follow the events as End of Track records.
EventBuffer* snapshotSong(const Song& song, uint64_t size);

}  // namespace duzidu
