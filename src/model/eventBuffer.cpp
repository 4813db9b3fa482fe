#include "model/eventBuffer.h"

#include <cstdlib>
#include <cstring>

namespace duzidu {

namespace {

constexpr uint32_t headerSize = sizeof(EventBuffer);
constexpr uint64_t maxBlock = 0xFFFFFFFFu;  // `used` is a 32-bit count

size_t memoryLimit = 0;

bool allowed(uint64_t size) { return size <= maxBlock && (memoryLimit == 0 || size <= memoryLimit); }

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

}  // namespace

void setEventBufferMemoryLimit(size_t bytes) { memoryLimit = bytes; }

EventBuffer* createEventBuffer(int16_t format, int16_t trackCount, int16_t division,
                               size_t sizeHint) {
  uint64_t capacity = capacityFor(uint64_t{headerSize} + sizeHint);
  if (!allowed(capacity)) return nullptr;
  auto* buffer = static_cast<EventBuffer*>(std::malloc(capacity));
  if (!buffer) return nullptr;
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
  uint8_t* record = bytesOf(buffer) + buffer->used;
  std::memcpy(record, &tick, 4);
  std::memcpy(record + 4, &track, 2);
  std::memcpy(record + 6, &event.length, 4);
  record[10] = event.status;
  record[11] = event.metaType;
  if (event.length) std::memcpy(record + eventRecordFixedSize, event.data, event.length);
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
  std::memcpy(&event->tick, record, 4);
  std::memcpy(&event->track, record + 4, 2);
  event->status = record[10];
  event->metaType = record[11];
  if (length) std::memcpy(event->data, record + eventRecordFixedSize, length);
  event->index = 0;
  event->timeMs = 0xFFFFFFFF;
  event->prev = event->next = nullptr;
  buffer->position += size;
  return event;
}

uint32_t eventBufferRecordCount(const EventBuffer* buffer) {
  uint32_t count = 0;
  for (uint32_t offset = headerSize, size; (size = recordSizeAt(buffer, offset)) != 0;
       offset += size)
    ++count;
  return count;
}

uint64_t snapshotSize(const Song& song) {
  uint64_t size = headerSize;
  for (const Event* event = song.firstEvent; event; event = event->next)
    size += eventRecordFixedSize + event->length;
  return size;
}

EventBuffer* snapshotSong(const Song& song, uint64_t size) {
  uint64_t need = size - headerSize;
  if (need > maxBlock) return nullptr;
  EventBuffer* buffer = createEventBuffer(song.format, song.trackCount, song.division, need);
  if (!buffer) return nullptr;
  for (const Event* event = song.firstEvent; event; event = event->next) {
    if (!appendEventRecord(buffer, *event, event->tick, event->track)) {
      freeEventBuffer(buffer);
      return nullptr;
    }
  }
  finishEventBuffer(buffer);
  return buffer;
}

}  // namespace duzidu
