// Builds Standard MIDI File images byte by byte for tests: the bytes are the clearest statement of
// what a file holds.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "model/eventBuffer.h"
#include "model/song.h"

namespace duzidu::test {

class ByteBuilder {
 public:
  ByteBuilder& bytes(std::initializer_list<int> values) {
    for (int v : values) out_.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  ByteBuilder& append(const std::vector<uint8_t>& more) {
    out_.insert(out_.end(), more.begin(), more.end());
    return *this;
  }
  ByteBuilder& text(const std::string& s) {
    out_.insert(out_.end(), s.begin(), s.end());
    return *this;
  }
  ByteBuilder& u16(uint32_t v) { return bytes({int(v >> 8 & 0xFF), int(v & 0xFF)}); }
  ByteBuilder& u32(uint32_t v) {
    return bytes({int(v >> 24 & 0xFF), int(v >> 16 & 0xFF), int(v >> 8 & 0xFF), int(v & 0xFF)});
  }
  ByteBuilder& varLen(uint32_t v);
  // A whole chunk: id, big-endian length, body.
  ByteBuilder& chunk(const std::string& id, const std::vector<uint8_t>& body) {
    text(id);
    u32(static_cast<uint32_t>(body.size()));
    return append(body);
  }
  ByteBuilder& header(int format, int tracks, int division) {
    return chunk("MThd", ByteBuilder().u16(format).u16(tracks).u16(division).data());
  }
  // Track events end with an End of Track unless the caller leaves it out.
  ByteBuilder& track(const std::vector<uint8_t>& events, bool endOfTrack = true) {
    ByteBuilder body;
    body.append(events);
    if (endOfTrack) body.bytes({0x00, 0xFF, 0x2F, 0x00});
    return chunk("MTrk", body.data());
  }
  const std::vector<uint8_t>& data() const { return out_; }
  operator std::vector<uint8_t>() const { return out_; }

 private:
  std::vector<uint8_t> out_;
};

// Event bytes for a track body, built the same way.
inline std::vector<uint8_t> ev(std::initializer_list<int> values) {
  return ByteBuilder().bytes(values).data();
}

// Appends an event with the given fields to a song's list (no timing).
Event* addEvent(Song& song, uint32_t tick, int track, uint8_t status,
                std::initializer_list<int> data, uint8_t metaType = 0);

// Appends a SysEx event on track 0 with `length` patterned data bytes (no timing).
Event* addSysEx(Song& song, uint32_t tick, uint32_t length);

// Sorted, timed and indexed, as a loaded song is.
void readySong(Song& song);

// A compact description of a song's events for comparisons: "track tick status meta data...".
std::vector<std::string> describeEvents(const Song& song);
// The same description of the records of an event buffer, read from its start.
std::vector<std::string> describeBuffer(EventBuffer* buffer);

}  // namespace duzidu::test
