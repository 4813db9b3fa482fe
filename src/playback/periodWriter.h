// One period of the JACK output's process callback, apart from JACK itself: what is queued moves
// from the ring into the period's MIDI buffer, each message at its frame. Nothing is lost to
// timing: a message whose frame has passed (the callback ran late, or not at all for a period or
// more) goes at the period's start or right after what went before it; what the buffer has no room
// for stays queued, in order, for the next period. Only a message longer than an empty buffer
// holds is given up, since no period could ever take it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "playback/messageRing.h"

namespace duzidu {

// A period's MIDI buffer as the writer needs it: JACK's in the output, a stand-in in tests.
class PeriodBuffer {
 public:
  virtual ~PeriodBuffer() = default;
  // The longest message the buffer still takes (asked first while it is empty).
  virtual size_t room() const = 0;
  // Space for `length` bytes at `offset` frames into the period; null when the buffer refuses
  // (as JACK does for an offset outside the period or before the last message's).
  virtual uint8_t* reserve(uint32_t offset, size_t length) = 0;
};

struct PeriodWritten {
  size_t messages = 0;  // written into the buffer
  size_t dropped = 0;   // longer than an empty buffer holds
};

// Writes into `buffer` what is due before the end of the period of `frames` frames that starts at
// frame `start`, oldest first, at offsets that never go back.
PeriodWritten writePeriod(MessageRing& ring, PeriodBuffer& buffer, uint32_t start,
                          uint32_t frames);

}  // namespace duzidu
