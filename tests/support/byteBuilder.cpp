/*
 * Test helpers that build songs and encode bytes. They write variable-length numbers, append
 * single events and SysEx events to a song, ready a song for playback, and describe events or an
 * event buffer as text lines.
 */
#include "support/byteBuilder.h"

#include <cstdio>

#include "model/timing.h"

namespace duzidu::test {

// Splits the value into 7-bit groups from low to high, then writes them high first with the top
// bit set on every group but the last. For example, 200 gives 0x81 0x48.
ByteBuilder& ByteBuilder::varLen(uint32_t v) {
  uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<uint8_t>(v & 0x7F);
    v >>= 7;
  } while (v);
  while (n-- > 0) out_.push_back(static_cast<uint8_t>(groups[n] | (n ? 0x80 : 0)));
  return *this;
}

Event* addEvent(Song& song, uint32_t tick, int track, uint8_t status,
                std::initializer_list<int> data, uint8_t metaType) {
  Event* e = makeEvent(tick, track, status, metaType, nullptr, static_cast<uint32_t>(data.size()));
  uint32_t i = 0;
  for (int d : data) e->data()[i++] = static_cast<uint8_t>(d);
  // Grows the song's track count to cover the event's track before the event is appended.
  if (track >= song.trackCount) ensureTrackCount(song, track + 1);
  appendEvent(song, e);
  return e;
}

Event* addSysEx(Song& song, uint32_t tick, uint32_t length) {
  Event* e = newEvent(length);
  e->tick = tick;
  e->track = 0;
  e->status = statusSysEx;
  e->metaType = 0;
  for (uint32_t i = 0; i < length; ++i) e->data()[i] = static_cast<uint8_t>(i * 7);
  appendEvent(song, e);
  ensureTrackCount(song, 1);
  return e;
}

// Tests may add events in any order, so this sorts them, computes their times and rebuilds the
// index.
void readySong(Song& song) {
  sortEvents(song);
  retimeSong(song);
  rebuildIndex(song);
}

std::vector<std::string> describeEvents(const Song& song) {
  std::vector<std::string> out;
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%d %u %02X %02X", e->track, e->tick, e->status, e->metaType);
    std::string line = buf;
    for (uint32_t i = 0; i < e->length; ++i) {
      std::snprintf(buf, sizeof buf, " %02X", e->data()[i]);
      line += buf;
    }
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> describeBuffer(EventBuffer* buffer) {
  Song song;
  rewindEventBuffer(buffer);
  while (Event* e = readEventRecord(buffer)) appendEvent(song, e);
  return describeEvents(song);
}

}  // namespace duzidu::test
