#include "edit/recordedTake.h"

#include <array>

#include "model/timing.h"

namespace duzidu {

namespace {

// Data bytes a channel message carries after its status.
size_t channelDataBytes(uint8_t status) {
  const uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A complete channel message or a SysEx from 0xF0 to 0xF7, nothing else (the clock, active
// sensing, a broken message).
bool recordable(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  const uint8_t status = bytes[0];
  if (status == statusSysEx) return bytes.size() >= 2 && bytes.back() == 0xF7;
  if (status < 0x80 || status >= 0xF0) return false;
  if (bytes.size() != 1 + channelDataBytes(status)) return false;
  for (size_t i = 1; i < bytes.size(); ++i)
    if (bytes[i] >= 0x80) return false;
  return true;
}

bool isNoteOn(uint8_t status, uint8_t velocity) { return (status & 0xF0) == 0x90 && velocity > 0; }
bool isNoteOff(uint8_t status, uint8_t velocity) {
  return (status & 0xF0) == 0x80 || ((status & 0xF0) == 0x90 && velocity == 0);
}

}  // namespace

int putTake(Song& song, const TakePass& take, const TakeTarget& target) {
  // Every time is read through the tempo map as it stands before anything changes.
  const uint32_t endTick = msToTick(song, take.endMs);
  std::vector<uint32_t> ticks;
  ticks.reserve(take.messages.size());
  for (const RecordedMessage& message : take.messages) ticks.push_back(msToTick(song, message.ms));

  int track = target.track;
  if (track < 0 || track >= song.trackCount) {
    track = song.trackCount;
    insertTracks(song, track, 1);
  }

  if (target.mode == RecordMode::ReplaceRange && target.rangeFrom < target.rangeThru) {
    for (Event* event = song.firstEvent; event;) {
      Event* next = event->next();
      if (event->track == track && event->tick >= target.rangeFrom &&
          event->tick < target.rangeThru && event->status != statusMeta)
        removeEvent(song, event);
      event = next;
    }
  }

  // Per channel and key, whether the take holds the note down.
  std::array<std::array<bool, 128>, 16> held{};
  auto add = [&](uint32_t tick, uint8_t status, const uint8_t* data, uint32_t length) {
    appendEvent(song, makeEvent(tick, track, status, 0, data, length));
  };
  for (size_t i = 0; i < take.messages.size(); ++i) {
    const std::vector<uint8_t>& bytes = take.messages[i].bytes;
    if (!recordable(bytes)) continue;
    uint8_t status = bytes[0];
    const uint32_t tick = ticks[i];
    if (status == statusSysEx) {
      add(tick, status, bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1));
      continue;
    }
    if (target.channel >= 0) status = static_cast<uint8_t>((status & 0xF0) | (target.channel & 0x0F));
    const uint8_t channel = status & 0x0F;
    const uint8_t velocity = bytes.size() == 3 ? bytes[2] : 0;
    if (isNoteOn(status, velocity)) {
      held[channel][bytes[1]] = true;
    } else if (isNoteOff(status, velocity)) {
      // The end of a note this take did not start (held into it from a pass before) is no note.
      if (!held[channel][bytes[1]]) continue;
      held[channel][bytes[1]] = false;
    }
    add(tick, status, bytes.data() + 1, static_cast<uint32_t>(bytes.size() - 1));
  }
  for (uint8_t channel = 0; channel < 16; ++channel) {
    for (uint8_t key = 0; key < 128; ++key) {
      if (!held[channel][key]) continue;
      const uint8_t off[2] = {key, 0};
      add(endTick, static_cast<uint8_t>(0x80 | channel), off, 2);
    }
  }
  sortEvents(song);
  retimeSong(song);
  return track;
}

}  // namespace duzidu
