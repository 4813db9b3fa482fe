/*
 * Flat tables addressed by slot = port * 16 + channel: 128 velocity bytes per slot, and one pedal
 * flag per slot.
 */
#include "playback/noteTracker.h"

#include <algorithm>

namespace duzidu {

void NoteTracker::reset(size_t ports) {
  velocity_.assign(ports * 16 * keys, 0);
  sustain_.assign(ports * 16, 0);
}

void NoteTracker::observe(int port, const uint8_t* bytes, size_t length) {
  if (port < 0 || length < 2) return;
  // Port 2, status 0x93: slot 35, whose keys start at 35 * 128 = 4480; a port beyond reset's count
  // fails the next check.
  size_t slot = static_cast<size_t>(port) * 16 + (bytes[0] & 0x0F);
  if (slot >= sustain_.size()) return;
  uint8_t* notes = velocity_.data() + slot * keys;
  const uint8_t first = bytes[1] & 0x7F;
  const uint8_t second = length >= 3 ? bytes[2] & 0x7F : 0;
  switch (bytes[0] & 0xF0) {
    case 0x80: notes[first] = 0; break;
    // A velocity of 0 stores 0, which is also what ending the note does.
    case 0x90: notes[first] = second; break;
    case 0xB0:
      if (first == 64)
        sustain_[slot] = second >= 64;
      else if (first == 120 || first == 123)
        std::fill(notes, notes + keys, uint8_t{0});
      else if (first == 121)
        sustain_[slot] = 0;
      break;
    default: break;
  }
}

size_t NoteTracker::soundingCount() const {
  return static_cast<size_t>(
      std::count_if(velocity_.begin(), velocity_.end(), [](uint8_t v) { return v != 0; }));
}

bool NoteTracker::sustained(int port, uint8_t channel) const {
  size_t slot = static_cast<size_t>(port) * 16 + (channel & 0x0F);
  return port >= 0 && slot < sustain_.size() && sustain_[slot] != 0;
}

}  // namespace duzidu
