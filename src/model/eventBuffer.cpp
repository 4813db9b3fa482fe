#include "model/eventBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "model/smfWriter.h"

namespace duzidu {

namespace {

constexpr uint32_t headerSize = sizeof(EventBuffer);
constexpr uint64_t maxBlock = 0xFFFFFFFFu;  // `used` is a 32-bit count

// The tests' cap on one buffer's size, 0 for none: program-wide, as the memory it stands in for.
size_t& memoryLimit() {
  static size_t limit = 0;
  return limit;
}

bool allowed(uint64_t size) {
  return size <= maxBlock && (memoryLimit() == 0 || size <= memoryLimit());
}

uint8_t* bytesOf(EventBuffer* buffer) { return reinterpret_cast<uint8_t*>(buffer); }
const uint8_t* bytesOf(const EventBuffer* buffer) {
  return reinterpret_cast<const uint8_t*>(buffer);
}

// The capacity that holds `need` bytes: whole steps of 64 KiB.
uint64_t capacityFor(uint64_t need) {
  uint64_t steps = (need + eventBufferStep - 1) / eventBufferStep;
  return (steps ? steps : 1) * eventBufferStep;
}

// Size of the record at `offset`, or 0 when no whole record is left there.
uint32_t recordSizeAt(const EventBuffer* buffer, uint32_t offset) {
  if (offset >= buffer->used || buffer->used - offset < eventRecordFixedSize) return 0;
  uint32_t length;
  std::memcpy(&length, bytesOf(buffer) + offset + 6, 4);
  if (buffer->used - offset - eventRecordFixedSize < length) return 0;
  return eventRecordFixedSize + length;
}

// Sets every field of `event` (its block holds `length` data bytes) from the record at `record`.
void fillFromRecord(Event* event, const uint8_t* record, uint32_t length) {
  std::memcpy(&event->tick, record, 4);
  std::memcpy(&event->track, record + 4, 2);
  event->length = length;
  event->status = record[10];
  event->metaType = record[11];
  copyEventData(event->data(), record + eventRecordFixedSize, length);
  event->index = 0;
  event->timeMs = 0xFFFFFFFF;
  event->unlink();
}

void writeRecord(uint8_t* record, const Event& event, uint32_t tick, int16_t track) {
  std::memcpy(record, &tick, 4);
  std::memcpy(record + 4, &track, 2);
  std::memcpy(record + 6, &event.length, 4);
  record[10] = event.status;
  record[11] = event.metaType;
  copyEventData(record + eventRecordFixedSize, event.data(), event.length);
}

// Exchanges one event's values with its record's, which has the same number of data bytes. The
// event keeps its links, place and time, so that swapping back leaves it exactly as it was.
void swapWithRecord(Event* event, uint8_t* record) {
  uint32_t tick;
  int16_t track;
  std::memcpy(&tick, record, 4);
  std::memcpy(&track, record + 4, 2);
  const uint8_t status = record[10];
  const uint8_t metaType = record[11];
  std::memcpy(record, &event->tick, 4);
  std::memcpy(record + 4, &event->track, 2);
  record[10] = event->status;
  record[11] = event->metaType;
  event->tick = tick;
  event->track = track;
  event->status = status;
  event->metaType = metaType;
  uint8_t* data = record + eventRecordFixedSize;
  for (uint32_t i = 0; i < event->length; ++i) std::swap(event->data()[i], data[i]);
}

void freeChain(Event* event) {
  while (event) {
    Event* next = event->next();
    freeEvent(event);
    event = next;
  }
}

}  // namespace

void setEventBufferMemoryLimit(size_t bytes) { memoryLimit() = bytes; }

EventBuffer* createEventBuffer(int16_t format, int16_t trackCount, int16_t division,
                               size_t sizeHint) {
  uint64_t capacity = capacityFor(uint64_t{headerSize} + sizeHint);
  if (!allowed(capacity)) return nullptr;
  auto* buffer = static_cast<EventBuffer*>(std::malloc(capacity));
  if (!buffer) return nullptr;
  prefaultLargeBlock(buffer, capacity);
  buffer->format = format;
  buffer->trackCount = trackCount;
  buffer->division = division;
  buffer->unused = 0;
  buffer->used = headerSize;
  buffer->position = static_cast<uint32_t>(capacity);
  return buffer;
}

bool appendEventRecord(EventBuffer*& buffer, const Event& event, uint32_t tick, int16_t track) {
  uint64_t need = uint64_t{buffer->used} + eventRecordFixedSize + event.length;
  if (need > buffer->position) {
    uint64_t capacity = capacityFor(need);
    if (!allowed(capacity)) return false;
    auto* grown = static_cast<EventBuffer*>(std::realloc(buffer, capacity));
    if (!grown) return false;
    buffer = grown;
    buffer->position = static_cast<uint32_t>(capacity);
  }
  writeRecord(bytesOf(buffer) + buffer->used, event, tick, track);
  buffer->used = static_cast<uint32_t>(need);
  return true;
}

void finishEventBuffer(EventBuffer*& buffer) {
  // A failed shrink keeps the larger block, which is as good.
  if (auto* shrunk = static_cast<EventBuffer*>(std::realloc(buffer, buffer->used)))
    buffer = shrunk;
  buffer->position = headerSize;
}

void freeEventBuffer(EventBuffer* buffer) { std::free(buffer); }

void rewindEventBuffer(EventBuffer* buffer) { buffer->position = headerSize; }

Event* readEventRecord(EventBuffer* buffer) {
  uint32_t size = recordSizeAt(buffer, buffer->position);
  if (size == 0) return nullptr;
  const uint8_t* record = bytesOf(buffer) + buffer->position;
  uint32_t length = size - eventRecordFixedSize;
  Event* event = newEvent(length);
  if (!event) return nullptr;
  fillFromRecord(event, record, length);
  buffer->position += size;
  return event;
}

bool eventBufferAtEnd(const EventBuffer* buffer) {
  return recordSizeAt(buffer, buffer->position) == 0;
}

uint32_t eventBufferRecordCount(const EventBuffer* buffer) {
  uint32_t count = 0;
  for (uint32_t offset = headerSize, size; (size = recordSizeAt(buffer, offset)) != 0;
       offset += size)
    ++count;
  return count;
}

bool replaceEventRun(Song& song, Event* after, uint32_t count, const EventBuffer* records) {
  Event* first = after ? after->next() : song.firstEvent;
  // First the blocks the run's events cannot lend, chained through `next`, so that a failure
  // leaves the song as it was.
  Event* spare = nullptr;
  Event* spareTail = nullptr;
  const Event* lender = first;
  uint32_t lenders = count;
  for (uint32_t offset = headerSize, size; (size = recordSizeAt(records, offset)) != 0;
       offset += size) {
    uint32_t length = size - eventRecordFixedSize;
    bool fits = lenders && lender && eventBlockHolds(*lender, length);
    if (lenders && lender) {
      lender = lender->next();
      --lenders;
    }
    if (fits) continue;
    Event* event = newEvent(length);
    if (!event) {
      freeChain(spare);
      return false;
    }
    event->nextLink = 0;
    if (spareTail) spareTail->setNext(event); else spare = event;
    spareTail = event;
  }

  // The run leaves the list, its neighbours joined, and the records go in between them.
  Event* rest = first;
  for (uint32_t i = 0; i < count && rest; ++i) rest = rest->next();
  if (after) after->setNext(rest); else song.firstEvent = rest;
  if (rest) rest->setPrev(after); else song.lastEvent = after;
  song.eventCount -= count;
  Event* old = first;
  uint32_t oldLeft = count;
  Event* anchor = after;
  for (uint32_t offset = headerSize, size; (size = recordSizeAt(records, offset)) != 0;
       offset += size) {
    uint32_t length = size - eventRecordFixedSize;
    Event* event = oldLeft ? old : nullptr;
    if (event) {
      old = old->next();
      --oldLeft;
    }
    if (!event || !eventBlockHolds(*event, length)) {
      freeEvent(event);
      event = spare;
      spare = spare->next();
    }
    fillFromRecord(event, bytesOf(records) + offset, length);
    linkEventAfter(song, anchor, event);
    anchor = event;
  }
  for (; oldLeft; --oldLeft) {
    Event* next = old->next();
    freeEvent(old);
    old = next;
  }
  return true;
}

namespace {

// Swaps events from `first` on with the records from the buffer's start while each has its
// record's size, at most `count`; `offset` ends after the last record swapped. The number swapped.
uint32_t swapRun(Event* first, uint32_t count, EventBuffer* records, uint32_t& offset) {
  Event* event = first;
  offset = headerSize;
  uint32_t swapped = 0;
  for (; swapped < count && event; ++swapped, event = event->next()) {
    uint32_t size = recordSizeAt(records, offset);
    if (size == 0 || size - eventRecordFixedSize != event->length) break;
    swapWithRecord(event, bytesOf(records) + offset);
    offset += size;
  }
  return swapped;
}

}  // namespace

bool swapEventRecords(Event* first, uint32_t count, EventBuffer* records) {
  uint32_t offset;
  uint32_t swapped = swapRun(first, count, records, offset);
  if (swapped == count && recordSizeAt(records, offset) == 0) return true;
  // The same swap again puts back what was swapped.
  swapRun(first, swapped, records, offset);
  return false;
}

bool swapSnapshot(Song& song, EventBuffer* snapshot) {
  uint32_t offset;
  const uint32_t swapped = swapRun(song.firstEvent, song.eventCount, snapshot, offset);
  // After the events, one End of Track record for each track end of the song.
  std::vector<uint32_t> endOffsets;
  bool fits = swapped == song.eventCount;
  for (const TrackEntry& track : song.tracks) {
    if (!fits || !track.endTick) continue;
    const uint8_t* record = bytesOf(snapshot) + offset;
    fits = recordSizeAt(snapshot, offset) == eventRecordFixedSize && record[10] == statusMeta &&
           record[11] == metaEndOfTrack;
    endOffsets.push_back(offset);
    offset += eventRecordFixedSize;
  }
  if (!fits || recordSizeAt(snapshot, offset) != 0) {
    swapRun(song.firstEvent, swapped, snapshot, offset);
    return false;
  }
  std::swap(song.format, snapshot->format);
  std::swap(song.trackCount, snapshot->trackCount);
  std::swap(song.division, snapshot->division);
  // Each end record trades its tick and track for one of the song's ends, in track order.
  std::vector<TrackEntry> tracks = song.tracks;
  song.tracks.resize(static_cast<size_t>(std::max<int16_t>(song.trackCount, 0)));
  for (TrackEntry& track : song.tracks) track.endTick = 0;
  size_t next = 0;
  for (size_t t = 0; t < tracks.size(); ++t) {
    if (!tracks[t].endTick) continue;
    uint8_t* record = bytesOf(snapshot) + endOffsets[next++];
    uint32_t tick;
    int16_t track;
    std::memcpy(&tick, record, 4);
    std::memcpy(&track, record + 4, 2);
    if (track >= 0 && track < song.trackCount)
      song.tracks[static_cast<size_t>(track)].endTick = tick;
    const auto ownTrack = static_cast<int16_t>(t);
    std::memcpy(record, &tracks[t].endTick, 4);
    std::memcpy(record + 4, &ownTrack, 2);
  }
  return true;
}

bool snapshotHasLongGap(const EventBuffer* buffer) {
  std::vector<uint32_t> previous(static_cast<size_t>(std::max<int16_t>(buffer->trackCount, 0)));
  for (uint32_t offset = headerSize, size; (size = recordSizeAt(buffer, offset)) != 0;
       offset += size) {
    const uint8_t* record = bytesOf(buffer) + offset;
    uint32_t tick;
    int16_t track;
    std::memcpy(&tick, record, 4);
    std::memcpy(&track, record + 4, 2);
    if (track < 0 || static_cast<size_t>(track) >= previous.size()) continue;
    uint32_t& last = previous[static_cast<size_t>(track)];
    // The ends follow every event; one before its track's last event is no gap.
    bool end = record[10] == statusMeta && record[11] == metaEndOfTrack;
    if (tick > last && tick - last > maxVarLen) return true;
    if (!end) last = tick;
  }
  return false;
}

uint64_t snapshotSize(const Song& song) {
  uint64_t size = headerSize;
  for (const Event* event = song.firstEvent; event; event = event->next())
    size += eventRecordFixedSize + event->length;
  for (const TrackEntry& entry : song.tracks)
    if (entry.endTick) size += eventRecordFixedSize;
  return size;
}

EventBuffer* snapshotSong(const Song& song, uint64_t size) {
  uint64_t need = size - headerSize;
  if (need > maxBlock) return nullptr;
  EventBuffer* buffer = createEventBuffer(song.format, song.trackCount, song.division, need);
  if (!buffer) return nullptr;
  bool complete = true;
  for (const Event* event = song.firstEvent; complete && event; event = event->next())
    complete = appendEventRecord(buffer, *event, event->tick, event->track);
  Event end{};
  end.status = statusMeta;
  end.metaType = metaEndOfTrack;
  for (size_t t = 0; complete && t < song.tracks.size(); ++t) {
    if (song.tracks[t].endTick)
      complete = appendEventRecord(buffer, end, song.tracks[t].endTick, static_cast<int16_t>(t));
  }
  if (!complete) {
    freeEventBuffer(buffer);
    return nullptr;
  }
  finishEventBuffer(buffer);
  return buffer;
}

}  // namespace duzidu
