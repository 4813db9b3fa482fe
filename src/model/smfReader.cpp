#include "model/smfReader.h"

#include <cstring>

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

// The body of one track chunk. Never reads past `end`; an event cut off by the chunk's end (or the
// image's) is dropped and the track ends with TrackLengthMismatch.
class TrackParser {
 public:
  TrackParser(Song& song, const uint8_t* body, uint32_t length, int16_t track)
      : song_(song), p_(body), end_(body + length), track_(track) {}

  void parse() {
    if (p_ == end_) return;
    uint32_t tick = 0;
    uint8_t running = statusSysEx;
    while (p_ < end_) {
      uint32_t delta;
      if (!readVarLen(delta)) return mismatch();
      tick += delta;
      if (p_ >= end_) return mismatch();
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
              if (!readVarLen(n)) return mismatch();
            } else if (b == statusMeta) {
              if (p_ >= end_) return mismatch();
              metaType = *p_++;
              if (!readVarLen(n)) return mismatch();
            } else {
              song_.warnings |= SystemMessageInTrack;
              return;
            }
        }
      } else {
        if ((running & 0xF0) == 0xF0) {
          song_.warnings |= MissingRunningStatus;
          return;
        }
        status = running;
        --p_;
        n = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      }
      if (status == statusMeta && metaType == metaEndOfTrack) {
        if (p_ != end_) song_.warnings |= TrackLengthMismatch;
        return;
      }
      if (status != statusMeta) running = status;
      if (n > static_cast<uint32_t>(end_ - p_)) return mismatch();
      Event* event = newEvent(n);
      if (!event) return mismatch();
      event->index = 0;
      event->tick = tick;
      event->timeMs = 0xFFFFFFFF;
      event->position = 0;
      event->track = track_;
      event->status = status;
      event->metaType = metaType;
      if (n) std::memcpy(event->data, p_, n);
      p_ += n;
      appendEvent(song_, event);
    }
  }

 private:
  bool readVarLen(uint32_t& value) {
    value = 0;
    while (p_ < end_) {
      uint8_t b = *p_++;
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  }

  void mismatch() { song_.warnings |= TrackLengthMismatch; }

  Song& song_;
  const uint8_t* p_;
  const uint8_t* end_;
  int16_t track_;
};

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
  size_t offset = 0;
  do {
    const uint8_t* chunk = image + offset;
    uint32_t length = bigEndian32(chunk + 4);
    if (length == 0 || length > size - offset - 8) {
      song.warnings |= BadChunk;
      break;
    }
    const uint8_t* body = chunk + 8;
    if (std::memcmp(chunk, "MThd", 4) == 0) {
      readHeader(song, body, length);
    } else if (std::memcmp(chunk, "MTrk", 4) == 0) {
      // Track numbers are 16-bit; chunks beyond that are kept out rather than wrapped.
      if (trackCounter < 0x7FFF) {
        TrackParser(song, body, length, static_cast<int16_t>(trackCounter)).parse();
        ++trackCounter;
      }
    } else {
      ExtraChunk* extra = newExtraChunk(chunk, length + 8);
      if (extra) appendExtraChunk(song, extra);
    }
    offset += size_t{length} + 8;
  } while (offset + 8 < size);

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
  return 0;
}

}  // namespace duzidu
