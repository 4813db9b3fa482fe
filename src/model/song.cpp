/*
 * Stores and edits the song's data. Events sit in pool blocks joined into one doubly linked list
 * by pool handles. Extra chunks sit in malloc'd blocks with their bytes inline. Clearing, moving,
 * sorting, linking and track insertion or deletion keep the list ends, eventCount and the track
 * records in step. Any link, unlink or replace that touches a timing meta marks the time map
 * invalid, and rebuildIndex rebuilds the index and the time map together in one walk. Only events
 * from newEvent, makeEvent or copyEvent can be linked, as the links are pool handles.
 */
#include "model/song.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <utility>

#include "model/eventPool.h"
#include "model/timing.h"

namespace duzidu {

// Entry i names the bit 1 << i of SongWarnings, so the order here must follow the enum's values.
const char* const songWarningNames[songWarningCount] = {
    "BadTempoLength",       "BadHeader",           "Format0TrackCount",
    "SystemMessageInTrack", "MissingRunningStatus", "TrackLengthMismatch",
    "BadChunk",             "MissingHeader",       "TrackCountMismatch",
    "DuplicateHeader",      "BadTimeSignatureLength", "TooManyTracks",
    "TruncatedTrack",       "LongGap",
};

// Everything the song owns is released through clearSong, the same path an explicit reset takes.
Song::~Song() { clearSong(*this); }

namespace {

size_t eventBlockSize(uint32_t length) { return sizeof(Event) + length; }

// newExtraChunk puts the header and the bytes in one malloc block, so one free releases both.
void freeChunks(Song& song) {
  for (ExtraChunk* chunk = song.firstChunk; chunk;) {
    ExtraChunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
  song.firstChunk = song.lastChunk = nullptr;
}

}  // namespace

// Leaves the song as a freshly constructed one: no events or chunks, format 1, division 96, UTF-8
// encoding.
void clearSong(Song& song) {
  song.eventIndex = {};
  song.timeMap = {};
  freeChunks(song);
  for (Event* event = song.firstEvent; event;) {
    // The next link is read before the block goes back to the pool, as a freed block may no longer
    // hold it.
    Event* next = event->next();
    freeEvent(event);
    event = next;
  }
  song.firstEvent = song.lastEvent = nullptr;
  song.tracks = {};
  song.damage = {};
  song.format = 1;
  song.trackCount = 0;
  song.division = 96;
  song.eventCount = 0;
  song.warnings = 0;
  song.flags = 0;
  song.encoding = {};
}

void moveSong(Song& to, Song& from) {
  // Without this, clearing `to` would free the lists that are about to be taken from `from`.
  if (&to == &from) return;
  clearSong(to);
  to.firstChunk = std::exchange(from.firstChunk, nullptr);
  to.lastChunk = std::exchange(from.lastChunk, nullptr);
  to.format = from.format;
  to.trackCount = from.trackCount;
  to.division = from.division;
  to.eventCount = from.eventCount;
  to.warnings = from.warnings;
  to.firstEvent = std::exchange(from.firstEvent, nullptr);
  to.lastEvent = std::exchange(from.lastEvent, nullptr);
  to.eventIndex = std::move(from.eventIndex);
  to.timeMap = std::exchange(from.timeMap, {});
  to.flags = from.flags;
  to.tracks = std::move(from.tracks);
  to.damage = std::move(from.damage);
  to.encoding = std::move(from.encoding);
  from.eventCount = 0;
  // The owned lists of `from` are already null, so this frees nothing and only resets its header
  // values and encoding.
  clearSong(from);
}

// Numbers the events 0, 1, ... in list order and feeds each to the time map builder. eventCount
// must equal the number of listed events, as the index is sized from it.
void rebuildIndex(Song& song) {
  song.eventIndex.clear();
  // Marked invalid first, so an empty song is left with no valid map.
  song.timeMap.valid = false;
  if (song.eventCount == 0) {
    song.eventIndex.shrink_to_fit();
    return;
  }
  song.eventIndex.resize(song.eventCount);
  TimeMapBuilder map(song);
  uint32_t i = 0;
  for (Event* event = song.firstEvent; event; event = event->next(), ++i) {
    event->index = i;
    song.eventIndex.set(i, event);
    map.add(*event);
  }
  song.timeMap = map.finish();
}

// The list is cut into its ascending runs (a track of a freshly read file is one run) and the
// runs are merged in one pass through a heap keyed by (key, run number). The earlier run wins a
// tie, so equal keys keep their list order: the result is the stable sort, at the cost of one
// pass and a heap of runs instead of an array of all events.
void sortEvents(Song& song) {
  if (song.eventCount < 2) return;
  song.timeMap.valid = false;
  struct Run {
    int64_t key;
    uint32_t number;
    Event* head;
  };
  std::vector<Run> runs;
  Event* event = song.firstEvent;
  while (event) {
    // For example, events with keys 5, 7, 3 give the runs [5, 7] and [3]; the tick is read as
    // signed, so tick 0x80000000 sorts before tick 0.
    Run run{eventSortKey(event->tick, event->track), static_cast<uint32_t>(runs.size()), event};
    int64_t last = run.key;
    Event* next = event->next();
    while (next) {
      int64_t key = eventSortKey(next->tick, next->track);
      if (key < last) break;
      last = key;
      event = next;
      next = event->next();
    }
    // A null next marks where each run ends for the merge loop below.
    event->nextLink = 0;  // ends the run
    runs.push_back(run);
    event = next;
  }
  // The one run's last event is the list's tail, whose next link was already null.
  if (runs.size() == 1) {
    // Already in order: the runs' cut is the only change to undo.
    return;
  }
  auto later = [](const Run& a, const Run& b) {
    return a.key != b.key ? a.key > b.key : a.number > b.number;
  };
  // The comparator puts the smallest (key, run number) on top.
  std::priority_queue<Run, std::vector<Run>, decltype(later)> heap(later, std::move(runs));
  Event* tail = nullptr;
  while (!heap.empty()) {
    Run run = heap.top();
    heap.pop();
    // Take every following event of this run that still sorts before the next run's head.
    Event* taken = run.head;
    for (;;) {
      taken->setPrev(tail);
      if (tail) tail->setNext(taken); else song.firstEvent = taken;
      tail = taken;
      Event* next = taken->next();
      if (!next) break;
      int64_t key = eventSortKey(next->tick, next->track);
      if (!heap.empty()) {
        const Run& top = heap.top();
        // The run's next event sorts after the heap's best head, so the rest of this run goes back
        // with that event's key and the merge moves to the other run.
        if (key > top.key || (key == top.key && run.number > top.number)) {
          heap.push(Run{key, run.number, next});
          break;
        }
      }
      taken = next;
    }
  }
  // The tail is never null here, as at least two events were merged.
  tail->nextLink = 0;
  song.lastEvent = tail;
}

// Only the length is set; makeEvent and copyEvent fill in the other fields.
Event* newEvent(uint32_t length) {
  auto* event = static_cast<Event*>(poolAllocate(eventBlockSize(length)));
  if (!event) return nullptr;
  event->length = length;
  return event;
}

bool eventBlockHolds(const Event& event, uint32_t length) {
  // Compares sizes in 8-byte units. Lengths 3 and 4 give 31 and 32 bytes, both 4 units, so the
  // block holds either. Length 5 gives 33 bytes, or 5 units.
  return (eventBlockSize(event.length) + 7) / 8 == (eventBlockSize(length) + 7) / 8;
}

Event* resizeEventData(Event* event, uint32_t length) {
  if (eventBlockHolds(*event, length)) {
    event->length = length;
    return event;
  }
  // The block is sized by its length, so a shorter length also moves it to a smaller block.
  Event* moved = newEvent(length);
  // On failure the original event is untouched and still belongs to the caller.
  if (!moved) return nullptr;
  std::memcpy(moved, event, sizeof(Event));
  moved->length = length;
  // When the length grows, the bytes past the old length are left unset for the caller.
  std::memcpy(moved->data(), event->data(), std::min(event->length, length));
  freeEvent(event);
  return moved;
}

Event* makeEvent(uint32_t tick, int track, uint8_t status, uint8_t metaType, const void* bytes,
                 uint32_t length) {
  Event* event = newEvent(length);
  if (!event) return nullptr;
  event->index = 0;
  event->tick = tick;
  event->timeMs = 0;
  event->track = static_cast<int16_t>(track);
  event->status = status;
  event->metaType = metaType;
  event->unlink();
  // With null `bytes` or a zero length, the data bytes are left unset.
  if (bytes && length) std::memcpy(event->data(), bytes, length);
  return event;
}

void freeEvent(Event* event) {
  // The block's size is worked out from `length`, so the length must match the block, as newEvent
  // or resizeEventData set it.
  if (event) poolFree(event, eventBlockSize(event->length));
}

Event* copyEvent(const Event* event) {
  Event* copy = newEvent(event->length);
  if (!copy) return nullptr;
  std::memcpy(copy, event, sizeof(Event));
  copyEventData(copy->data(), event->data(), event->length);
  // The header copy brought along the original's list links, which the copy must not keep.
  copy->unlink();
  return copy;
}

void linkEventAfter(Song& song, Event* anchor, Event* event) {
  if (event->isTimingMeta()) song.timeMap.valid = false;
  // A null anchor inserts at the head.
  Event* next = anchor ? anchor->next() : song.firstEvent;
  BlockHandle handle = pool::handleOf(event);
  event->setPrev(anchor);
  event->setNext(next);
  if (anchor) anchor->nextLink = handle; else song.firstEvent = event;
  if (next) next->prevLink = handle; else song.lastEvent = event;
  ++song.eventCount;
}

void replaceEvent(Song& song, Event* oldEvent, Event* newEvent) {
  // Either side may be a tempo, SMPTE offset or time signature, so both are checked.
  if (oldEvent->isTimingMeta() || newEvent->isTimingMeta()) song.timeMap.valid = false;
  newEvent->prevLink = oldEvent->prevLink;
  newEvent->nextLink = oldEvent->nextLink;
  // The new event takes the old one's list position number along with its links.
  newEvent->index = oldEvent->index;
  if (Event* prev = newEvent->prev()) prev->setNext(newEvent); else song.firstEvent = newEvent;
  if (Event* next = newEvent->next()) next->setPrev(newEvent); else song.lastEvent = newEvent;
  // `oldEvent` is freed here and must not be used afterwards.
  freeEvent(oldEvent);
}

void unlinkEvent(Song& song, Event* event) {
  if (event->isTimingMeta()) song.timeMap.valid = false;
  Event* prev = event->prev();
  Event* next = event->next();
  if (prev) prev->nextLink = event->nextLink; else song.firstEvent = next;
  if (next) next->prevLink = event->prevLink; else song.lastEvent = prev;
  // With its links cleared, the event can be linked again or freed.
  event->unlink();
  --song.eventCount;
}

void removeEvent(Song& song, Event* event) {
  unlinkEvent(song, event);
  freeEvent(event);
}

bool settleFormatForSaving(Song& song) {
  if (!isFormat0WithManyTracks(song)) return false;
  song.format = 1;
  return true;
}

uint32_t songEndTick(const Song& song) {
  // The list is in time order, so its tail holds the latest event tick.
  uint32_t end = song.lastEvent ? song.lastEvent->tick : 0;
  for (const TrackEntry& entry : song.tracks) end = std::max(end, entry.endTick);
  return end;
}

void shiftTrackEnds(Song& song, uint32_t from, int64_t shift, const std::vector<bool>* moves) {
  for (size_t t = 0; t < song.tracks.size(); ++t) {
    uint32_t& end = song.tracks[t].endTick;
    // Tracks beyond the size of `moves` count as not moving.
    if (end < from || (moves && (t >= moves->size() || !(*moves)[t]))) continue;
    // For example, an end at 100 with `from` 80 and a shift of -50 would land at 50, so it is held
    // at 80.
    end = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{end} + shift, from, 0x7FFFFFFF));
  }
}

void insertTracks(Song& song, int at, int count) {
  if (count <= 0) return;
  int oldCount = song.trackCount;
  // For example, inserting at 9 into 4 tracks inserts after track 3.
  at = std::clamp(at, 0, oldCount);
  song.trackCount = static_cast<int16_t>(oldCount + count);
  for (Event* event = song.firstEvent; event; event = event->next())
    if (event->track >= at) event->track = static_cast<int16_t>(event->track + count);
  // Brings the vector to the old track count, so the insertion lands at `at`.
  song.tracks.resize(static_cast<size_t>(oldCount));
  song.tracks.insert(song.tracks.begin() + at, static_cast<size_t>(count), TrackEntry{});
}

void deleteTracks(Song& song, int first, int count) {
  if (count <= 0 || first < 0 || first >= song.trackCount) return;
  count = std::min(count, song.trackCount - first);
  song.trackCount = static_cast<int16_t>(song.trackCount - count);
  for (Event* event = song.firstEvent; event;) {
    // Read before a possible removal frees the event.
    Event* next = event->next();
    if (event->track >= first + count)
      event->track = static_cast<int16_t>(event->track - count);
    else if (event->track >= first)
      removeEvent(song, event);
    event = next;
  }
  if (static_cast<int>(song.tracks.size()) > first)
    song.tracks.erase(song.tracks.begin() + first,
                      song.tracks.begin() + std::min<int>(first + count, song.tracks.size()));
  song.tracks.resize(static_cast<size_t>(song.trackCount));
  if (song.trackCount == 0) song.tracks.shrink_to_fit();
  retimeSong(song);
}

void ensureTrackCount(Song& song, int count) {
  if (count > song.trackCount) insertTracks(song, song.trackCount, count - song.trackCount);
}

ExtraChunk* newExtraChunk(const uint8_t* bytes, uint32_t size) {
  auto* chunk = static_cast<ExtraChunk*>(std::malloc(sizeof(ExtraChunk) + size));
  if (!chunk) return nullptr;
  chunk->prev = chunk->next = nullptr;
  // The bytes follow the header inside the same block.
  chunk->bytes = reinterpret_cast<uint8_t*>(chunk + 1);
  chunk->size = size;
  if (size) std::memcpy(chunk->bytes, bytes, size);
  return chunk;
}

void appendExtraChunk(Song& song, ExtraChunk* chunk) {
  chunk->prev = song.lastChunk;
  chunk->next = nullptr;
  if (song.lastChunk) song.lastChunk->next = chunk; else song.firstChunk = chunk;
  song.lastChunk = chunk;
}

}  // namespace duzidu
