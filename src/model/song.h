// The song: one time-ordered, doubly linked list of all events of all tracks, the header values,
// the chunks kept byte for byte, and one small record per track.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "model/eventPool.h"
#include "model/timeMap.h"

namespace duzidu {

// Irregularities found by the reader and the timing pass; bits only accumulate.
enum SongWarnings : uint32_t {
  BadTempoLength = 0x001,
  BadHeader = 0x002,
  Format0TrackCount = 0x004,
  SystemMessageInTrack = 0x008,
  MissingRunningStatus = 0x010,
  TrackLengthMismatch = 0x020,
  BadChunk = 0x040,
  MissingHeader = 0x080,
  TrackCountMismatch = 0x100,
  DuplicateHeader = 0x200,
  BadTimeSignatureLength = 0x400,
  TooManyTracks = 0x800,  // track chunks beyond the 32767 that track numbers can hold, not read
  TruncatedTrack = 0x1000,  // a track stopped at a flaw before its end: Song::damage says where
  LongGap = 0x2000,  // a delta time beyond what a file can hold (read from a 5-byte number)
};
inline constexpr int songWarningCount = 14;
// The names of the bits, in bit order.
extern const char* const songWarningNames[songWarningCount];

// Status bytes and meta types with a meaning of their own.
inline constexpr uint8_t statusSysEx = 0xF0;
inline constexpr uint8_t statusSysExCont = 0xF7;
inline constexpr uint8_t statusMeta = 0xFF;
inline constexpr uint8_t metaTrackName = 0x03;
inline constexpr uint8_t metaInstrumentName = 0x04;
inline constexpr uint8_t metaPort = 0x21;
inline constexpr uint8_t metaEndOfTrack = 0x2F;
inline constexpr uint8_t metaTempo = 0x51;
inline constexpr uint8_t metaSmpteOffset = 0x54;
inline constexpr uint8_t metaTimeSignature = 0x58;
// Controller numbers the track list reads and writes.
inline constexpr uint8_t controllerBankSelect = 0;
inline constexpr uint8_t controllerVolume = 7;
inline constexpr uint8_t controllerPan = 10;

// Track numbers are 16-bit signed: at most this many tracks, numbered 0 ... highestTrack.
inline constexpr int32_t maxTrackCount = 32767;
inline constexpr int32_t highestTrack = maxTrackCount - 1;

// One pool block: this header, then `length` data bytes (data()).
// The neighbours are linked by their pool handles (model/eventPool.h), which keeps the header at
// 28 bytes: a channel message or a tempo takes a 32-byte block. An event's musical position is
// that of its tick (tickToPosition).
struct Event {
  // The block of a channel message: the header and up to 4 data bytes.
  static constexpr uintptr_t shortBlock = 32;

  uint32_t index;     // position in the list; valid after rebuildIndex
  uint32_t tick;
  uint32_t timeMs;    // 0xFFFFFFFF until timed
  uint32_t length;    // number of data bytes
  int16_t track;
  uint8_t status;     // 0x80-0xEF channel message, 0xF0/0xF7 SysEx, 0xFF meta
  uint8_t metaType;   // 0 unless meta
  BlockHandle prevLink;
  BlockHandle nextLink;

  Event* prev() const { return static_cast<Event*>(pool::blockAt(prevLink)); }
  // A song as read, or as an edit left it, mostly has its next event in the block right after
  // this one. That guess is checked by a branch rather than waited for, so a walk of the list
  // goes on to the next event before this one's link has been loaded.
  Event* next() const {
    auto* after = reinterpret_cast<Event*>(reinterpret_cast<uintptr_t>(this) + shortBlock);
    if (!pool::isBlock(nextLink, after)) return static_cast<Event*>(pool::blockAt(nextLink));
    asm volatile("" : "+r"(after));  // keeps the branch: a conditional move would wait
    return after;
  }
  // Only events from the pool (newEvent) can be linked.
  void setPrev(const Event* event) { prevLink = pool::handleOf(event); }
  void setNext(const Event* event) { nextLink = pool::handleOf(event); }
  void unlink() { prevLink = nextLink = 0; }

  // The data bytes follow the header in the same block.
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  bool isMeta(uint8_t type) const { return status == statusMeta && metaType == type; }
  // Tempo, SMPTE offset and time signature: the events that shape the time map.
  bool isTimingMeta() const {
    return status == statusMeta &&
           (metaType == metaTempo || metaType == metaSmpteOffset || metaType == metaTimeSignature);
  }
};

static_assert(sizeof(Event) == 28);

// Copies an event's data bytes; most events hold 1 to 3, which are copied without a call.
inline void copyEventData(uint8_t* to, const uint8_t* from, uint32_t length) {
  switch (length) {
    case 0: return;
    case 1: to[0] = from[0]; return;
    case 2: std::memcpy(to, from, 2); return;
    case 3: std::memcpy(to, from, 3); return;
    default: std::memcpy(to, from, length);
  }
}

// The events whose values the timing takes: a tempo of 3 bytes, a time signature of 4.
inline bool isTempoEvent(const Event& e) { return e.isMeta(metaTempo) && e.length == 3; }
inline bool isTimeSignatureEvent(const Event& e) {
  return e.isMeta(metaTimeSignature) && e.length == 4;
}

struct TrackEntry {
  uint32_t flags;  // bit 0: selected
  int32_t muted;
  int32_t port;
  // The track lasts at least until this tick: its End of Track as read, moved along by the edits
  // that move time. A track whose last event is later ends at that event (trackEnds).
  uint32_t endTick;
};
inline constexpr uint32_t trackSelected = 0x1;

// A chunk that is neither header nor track, kept whole (id and length included).
struct ExtraChunk {
  ExtraChunk* prev;
  ExtraChunk* next;
  uint8_t* bytes;
  uint32_t size;
};

inline constexpr uint32_t songBusy = 0x1;

// A track whose reading stopped at a flaw (a cut-off or damaged chunk): the events before it are
// kept, the rest of the track is lost.
struct TrackDamage {
  int16_t track;
  uint32_t offset;      // the file's byte where reading stopped: the first one of the lost event
  uint32_t eventsRead;  // the complete events kept from the track
};

// The character encoding of the song's texts (model/textEncoding.h): what they are shown in and
// what a typed text is stored in. Set after a load; never written into the file.
struct SongEncoding {
  std::string name = "UTF-8";
  std::string detected = "UTF-8";  // what detection found at the load
  bool uncertain = false;          // the texts disagreed, or told too little
  bool chosen = false;             // `name` was chosen, not detected
};

// The events in list order, by their 32-bit pool handles: half the bytes of pointers. Reads
// give the events themselves.
class EventIndex {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Event*;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Event*;
    Iterator() = default;
    explicit Iterator(const BlockHandle* at) : at_(at) {}
    Event* operator*() const { return static_cast<Event*>(pool::blockAt(*at_)); }
    Event* operator[](difference_type n) const { return *(*this + n); }
    Iterator& operator++() { ++at_; return *this; }
    Iterator operator++(int) { return Iterator(at_++); }
    Iterator& operator--() { --at_; return *this; }
    Iterator operator--(int) { return Iterator(at_--); }
    Iterator& operator+=(difference_type n) { at_ += n; return *this; }
    Iterator& operator-=(difference_type n) { at_ -= n; return *this; }
    friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
    friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
    friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(Iterator a, Iterator b) { return a.at_ - b.at_; }
    friend auto operator<=>(const Iterator&, const Iterator&) = default;
   private:
    const BlockHandle* at_ = nullptr;
  };

  Event* operator[](size_t i) const { return static_cast<Event*>(pool::blockAt(handles_[i])); }
  void set(size_t i, const Event* event) { handles_[i] = pool::handleOf(event); }
  size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  void clear() { handles_.clear(); }
  void resize(size_t count) { handles_.resize(count); }
  void shrink_to_fit() { handles_.shrink_to_fit(); }
  Event* back() const { return (*this)[size() - 1]; }
  // The array itself: tells a rebuilt index from the one a view was built on.
  const BlockHandle* data() const { return handles_.data(); }
  Iterator begin() const { return Iterator(handles_.data()); }
  Iterator end() const { return Iterator(handles_.data() + handles_.size()); }

 private:
  std::vector<BlockHandle, LargeArrayAllocator<BlockHandle>> handles_;
};

struct Song {
  Song() = default;
  Song(const Song&) = delete;
  Song& operator=(const Song&) = delete;
  ~Song();

  ExtraChunk* firstChunk = nullptr;
  ExtraChunk* lastChunk = nullptr;
  int16_t format = 1;
  int16_t trackCount = 0;
  int16_t division = 96;
  uint32_t eventCount = 0;
  uint32_t warnings = 0;
  Event* firstEvent = nullptr;
  Event* lastEvent = nullptr;
  EventIndex eventIndex;  // empty when not built
  TimeMap timeMap;        // built by the timing pass and with eventIndex
  uint32_t flags = 0;
  std::vector<TrackEntry> tracks;  // trackCount entries
  std::vector<TrackDamage> damage;  // in track order; TruncatedTrack is set when not empty
  SongEncoding encoding;
};

void clearSong(Song& song);
// Moves everything `from` owns into `to` (which is cleared first); `from` is left empty.
void moveSong(Song& to, Song& from);
void rebuildIndex(Song& song);
// The order of the event list: tick (as a signed number), then track; ties keep their list order.
// The reader merges its tracks by the same key, so a loaded song is in this order already.
inline int64_t eventSortKey(uint32_t tick, int16_t track) {
  return (static_cast<int64_t>(static_cast<int32_t>(tick)) << 16) +
         (static_cast<int32_t>(track) + 0x8000);
}
void sortEvents(Song& song);

// Events come from a pool of size classes: one allocation per event, no per-block overhead.
// Window thread only.
Event* newEvent(uint32_t length);
Event* resizeEventData(Event* event, uint32_t length);
// Whether the event's block takes `length` data bytes as it is (the same size class).
bool eventBlockHolds(const Event& event, uint32_t length);
// A new, unlinked event with every field set: times and position 0, data copied from `bytes`
// (left for the caller to fill when `bytes` is null).
Event* makeEvent(uint32_t tick, int track, uint8_t status, uint8_t metaType, const void* bytes,
                 uint32_t length);
// Releases an event that is not linked into a list.
void freeEvent(Event* event);
// A new, unlinked event with the same fields and data bytes.
Event* copyEvent(const Event* event);

void linkEventAfter(Song& song, Event* anchor, Event* event);
// Appends at the tail; the reader's and snapshots' way of filling a song.
inline void appendEvent(Song& song, Event* event) { linkEventAfter(song, song.lastEvent, event); }
void replaceEvent(Song& song, Event* oldEvent, Event* newEvent);
// Unlinks the event without freeing it; eventCount - 1.
void unlinkEvent(Song& song, Event* event);
void removeEvent(Song& song, Event* event);

// A file of format 0 holds one track: a song of more tracks is saved as format 1, and takes that
// format. True when the format changed.
bool settleFormatForSaving(Song& song);
inline bool isFormat0WithManyTracks(const Song& song) {
  return song.format == 0 && song.trackCount > 1;
}

// The tick where the song ends: its latest track end, never before its last event.
uint32_t songEndTick(const Song& song);
// Moves the ends of the tracks for which `moves` is true (all when null) that lie at or after
// `from` by `shift` ticks, as the events there moved; an end that would fall before `from` stops
// there. Ticks stay within 0 ... 2^31 - 1.
void shiftTrackEnds(Song& song, uint32_t from, int64_t shift, const std::vector<bool>* moves);

void insertTracks(Song& song, int at, int count);
void deleteTracks(Song& song, int first, int count);
// Grows the track array to at least `count` zeroed entries.
void ensureTrackCount(Song& song, int count);

ExtraChunk* newExtraChunk(const uint8_t* bytes, uint32_t size);
void appendExtraChunk(Song& song, ExtraChunk* chunk);

}  // namespace duzidu
