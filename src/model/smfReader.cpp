#include "model/smfReader.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace duzidu {

namespace {

uint32_t bigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint16_t bigEndian16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// A division for songs whose header was missing or rejected, so that they can still be timed.
constexpr int16_t fallbackDivision = 96;

void readHeader(Song& song, const uint8_t* body, uint32_t length) {
  if (song.format != -1) song.warnings |= DuplicateHeader;
  if (length != 6) {
    song.warnings |= BadHeader;
    return;
  }
  uint16_t format = bigEndian16(body);
  uint16_t tracks = bigEndian16(body + 2);
  uint16_t division = bigEndian16(body + 4);
  if (format > 1 || division == 0 || tracks == 0) {
    song.warnings |= BadHeader;
    return;
  }
  song.format = static_cast<int16_t>(format);
  song.trackCount = static_cast<int16_t>(tracks);
  song.division = static_cast<int16_t>(division);
}

// One track chunk read as a stream of events. Never reads past the chunk or the image. Reading
// stops at a flaw (an event cut off by the chunk's end or the image's, a status that does not
// belong in a file, a data byte without running status): the events before it are kept and the
// track's damage is noted.
class TrackStream {
 public:
  // `cut`: the chunk runs past the image's end, which then ends the body.
  TrackStream(const uint8_t* image, const uint8_t* body, uint32_t length, int16_t track, bool cut)
      : image_(image), p_(body), end_(body + length), track_(track), cut_(cut) {}

  // Reads the first delta time. False when the track holds nothing more.
  bool start(Song& song) { return p_ != end_ ? advance(song) : stop(song); }

  // The sort key of the event the stream stands at.
  int64_t key() const { return eventSortKey(tick_, track_); }

  int16_t track() const { return track_; }
  // Where the track ends: its End of Track, or its last event (or the flaw that stopped it).
  uint32_t endTick() const { return tick_; }

  // Appends the event the stream stands at (unless it ends the track) and reads the next delta
  // time. False when the track holds nothing more.
  bool readEvent(Song& song) {
    if (p_ >= end_) return mismatch(song);
    uint8_t b = *p_++;
    uint8_t status;
    uint8_t metaType = 0;
    uint32_t n;
    if (b >= 0x80) {
      status = b;
      switch (b & 0xF0) {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: n = 2; break;
        case 0xC0: case 0xD0: n = 1; break;
        default:
          if (b == statusSysEx || b == statusSysExCont) {
            if (!readVarLen(n)) return mismatch(song);
          } else if (b == statusMeta) {
            if (p_ >= end_) return mismatch(song);
            metaType = *p_++;
            if (!readVarLen(n)) return mismatch(song);
          } else {
            song.warnings |= SystemMessageInTrack;
            return damaged(song);
          }
      }
    } else {
      if ((running_ & 0xF0) == 0xF0) {
        song.warnings |= MissingRunningStatus;
        return damaged(song);
      }
      status = running_;
      --p_;
      n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
    }
    if (status == statusMeta && metaType == metaEndOfTrack) {
      // Its data bytes, if any, are not consumed.
      if (p_ != end_) song.warnings |= TrackLengthMismatch;
      return false;
    }
    if (status != statusMeta) running_ = status;
    if (n > static_cast<uint32_t>(end_ - p_)) return mismatch(song);
    Event* event = newEvent(n);
    // A song read in part would pass for the whole file: the load is refused instead.
    if (!event) throw std::bad_alloc();
    event->index = 0;
    event->tick = tick_;
    event->timeMs = 0xFFFFFFFF;
    event->track = track_;
    event->status = status;
    event->metaType = metaType;
    copyEventData(event->data(), p_, n);
    p_ += n;
    appendEvent(song, event);
    ++eventsRead_;
    lastEventTick_ = tick_;
    // A track that ends exactly at its chunk's end needs no End of Track.
    return p_ != end_ ? advance(song) : stop(song);
  }

 private:
  bool advance(Song& song) {
    eventStart_ = p_;
    uint32_t delta;
    if (!readVarLen(delta)) return mismatch(song);
    // Four bytes of a variable-length number hold 2^28 - 1; more cannot be written back.
    if (delta > 0x0FFFFFFF) song.warnings |= LongGap;
    tick_ += delta;
    return true;
  }

  bool readVarLen(uint32_t& value) {
    value = 0;
    while (p_ < end_) {
      uint8_t b = *p_++;
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  // The body's end, reached between events: the track's end, unless the image cut it there.
  bool stop(Song& song) {
    if (cut_) {
      eventStart_ = p_;
      damaged(song);
    }
    return false;
  }

  bool mismatch(Song& song) {
    song.warnings |= TrackLengthMismatch;
    return damaged(song);
  }

  bool damaged(Song& song) {
    tick_ = lastEventTick_;  // the lost event's delta time says nothing of where the track ends
    song.warnings |= TruncatedTrack;
    song.damage.push_back(
        {track_, static_cast<uint32_t>(eventStart_ - image_), eventsRead_});
    return false;
  }

  const uint8_t* image_;
  const uint8_t* p_;
  const uint8_t* end_;
  const uint8_t* eventStart_ = p_;  // the delta time of the event being read
  int16_t track_;
  bool cut_;
  uint32_t tick_ = 0;
  uint32_t eventsRead_ = 0;
  uint32_t lastEventTick_ = 0;
  uint8_t running_ = statusSysEx;  // none: a data byte first is refused
};

// Reads all tracks side by side, always taking the event that sorts first (by tick, then track),
// so the list comes out in its sorted order and the events lie in memory in that order: every
// later walk of the list reads memory front to back. Within a track the file order is kept, so
// the sort that follows finds the list in order (or, where a track's ticks pass 2^31 and so stop
// ascending as signed numbers, puts it right).
void readTracks(Song& song, std::vector<TrackStream>& streams) {
  struct Pending {
    int64_t key;
    size_t stream;
    bool operator>(const Pending& other) const { return key > other.key; }
  };
  std::vector<Pending> heap;
  heap.reserve(streams.size());
  for (size_t i = 0; i < streams.size(); ++i)
    if (streams[i].start(song)) heap.push_back({streams[i].key(), i});
  std::make_heap(heap.begin(), heap.end(), std::greater<>());
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), std::greater<>());
    Pending next = heap.back();
    heap.pop_back();
    TrackStream& stream = streams[next.stream];
    // Stay on this track while its events still come before every other track's next one.
    bool more;
    do {
      more = stream.readEvent(song);
    } while (more && (heap.empty() || stream.key() < heap.front().key));
    if (more) {
      heap.push_back({stream.key(), next.stream});
      std::push_heap(heap.begin(), heap.end(), std::greater<>());
    }
  }
}

}  // namespace

int readSmf(const uint8_t* image, size_t size, Song& song) {
  clearSong(song);
  song.format = -1;
  song.division = 0;
  int trackCounter = 0;
  if (size <= 8) {
    song.warnings |= MissingHeader;
    song.format = 0;
    song.division = fallbackDivision;
    return 1;
  }
  std::vector<TrackStream> streams;
  size_t offset = 0;
  do {
    const uint8_t* chunk = image + offset;
    uint32_t length = bigEndian32(chunk + 4);
    const bool isTrack = std::memcmp(chunk, "MTrk", 4) == 0;
    // A track chunk cut off by the file's end (a short copy, a damaged length) is read as far as
    // the file goes, and is the last chunk read.
    const bool cut = length > size - offset - 8;
    if (length == 0 || (cut && !isTrack)) {
      song.warnings |= BadChunk;
      break;
    }
    if (cut) {
      song.warnings |= BadChunk;
      length = static_cast<uint32_t>(size - offset - 8);
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "MThd", 4) == 0) {
      readHeader(song, body, length);
    } else if (isTrack) {
      // Track numbers are 16-bit; chunks beyond that are kept out rather than wrapped.
      if (trackCounter < maxTrackCount) {
        streams.emplace_back(image, body, length, static_cast<int16_t>(trackCounter), cut);
        ++trackCounter;
      } else {
        song.warnings |= TooManyTracks;
      }
    } else {
      ExtraChunk* extra = newExtraChunk(chunk, length + 8);
      if (extra) appendExtraChunk(song, extra);
    }
    if (cut) break;
    offset += size_t{length} + 8;
  } while (offset + 8 < size);
  {
    PoolGrowth growth;
    readTracks(song, streams);
  }
  // The streams finish in tick order, not track order.
  std::sort(song.damage.begin(), song.damage.end(),
            [](const TrackDamage& a, const TrackDamage& b) { return a.track < b.track; });

  if (song.format == -1) {
    if (!(song.warnings & BadHeader)) song.warnings |= MissingHeader;
    song.format = 0;
    song.division = fallbackDivision;
  }
  if (song.trackCount != trackCounter) {
    song.trackCount = static_cast<int16_t>(trackCounter);
    song.warnings |= TrackCountMismatch;
  }
  if (song.format == 0 && song.trackCount != 1) song.warnings |= Format0TrackCount;
  if (song.eventCount == 0) return 1;
  song.tracks.assign(static_cast<size_t>(song.trackCount), TrackEntry{});
  for (const TrackStream& stream : streams) {
    TrackEntry& entry = song.tracks[static_cast<size_t>(stream.track())];
    entry.endTick = stream.endTick();
  }
  return 0;
}

}  // namespace duzidu
