// The notes the player has started and not ended, and where the sustain pedal is down, per port
// and channel, so that a stop, a loop seam or the end can end exactly those and leave nothing
// sounding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace duzidu {

class NoteTracker {
 public:
  // Forgets everything and makes room for `ports` ports (allocates: outside the timed phase).
  void reset(size_t ports);
  // Takes note of a channel message sent to `port`: a Note On starts a note (velocity 0 ends it),
  // a Note Off ends it, Sustain sets the pedal, All Sound Off and All Notes Off end the channel's
  // notes, Reset All Controllers lifts the pedal. Anything else, or a port out of range, is
  // ignored.
  void observe(int port, const uint8_t* bytes, size_t length);
  // Calls emit(port, status, first, second) for every sounding note as a Note On with the
  // velocity it started with, in port, channel and key order.
  template <typename Emit>
  void forEachSounding(Emit emit) const;
  // Calls emit(port, status, first, second) for a Note Off of every sounding note, then Sustain 0
  // where the pedal is down, per port and channel; then forgets them.
  template <typename Emit>
  void release(Emit emit);
  size_t soundingCount() const;
  bool sustained(int port, uint8_t channel) const;

 private:
  static constexpr size_t keys = 128;
  std::vector<uint8_t> velocity_;  // per port, channel and key; 0: not sounding
  std::vector<uint8_t> sustain_;   // per port and channel
};

template <typename Emit>
void NoteTracker::forEachSounding(Emit emit) const {
  for (size_t slot = 0; slot < sustain_.size(); ++slot)
    for (size_t key = 0; key < keys; ++key)
      if (uint8_t velocity = velocity_[slot * keys + key])
        emit(static_cast<int>(slot / 16), static_cast<uint8_t>(0x90 | (slot % 16)),
             static_cast<uint8_t>(key), velocity);
}

template <typename Emit>
void NoteTracker::release(Emit emit) {
  for (size_t slot = 0; slot < sustain_.size(); ++slot) {
    auto port = static_cast<int>(slot / 16);
    auto channel = static_cast<uint8_t>(slot % 16);
    for (size_t key = 0; key < keys; ++key) {
      if (velocity_[slot * keys + key] == 0) continue;
      velocity_[slot * keys + key] = 0;
      emit(port, static_cast<uint8_t>(0x80 | channel), static_cast<uint8_t>(key), uint8_t{0});
    }
    if (sustain_[slot]) {
      sustain_[slot] = 0;
      emit(port, static_cast<uint8_t>(0xB0 | channel), uint8_t{64}, uint8_t{0});
    }
  }
}

}  // namespace duzidu
