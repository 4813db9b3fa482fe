#include "playback/periodWriter.h"

namespace duzidu {

PeriodWritten writePeriod(MessageRing& ring, PeriodBuffer& buffer, uint32_t start,
                          uint32_t frames) {
  PeriodWritten done;
  uint32_t next = 0;  // offsets within a period never go back
  const size_t emptyRoom = buffer.room();
  MessageRing::Header header;
  while (ring.front(header)) {
    uint32_t offset = next;
    if (header.frame != MessageRing::atOnce) {
      // Signed: a frame that has passed is negative here and goes at once.
      int64_t at = static_cast<int32_t>(header.frame - start);
      if (at >= static_cast<int64_t>(frames)) break;  // a later period's: it and all after wait
      if (at > static_cast<int64_t>(offset)) offset = static_cast<uint32_t>(at);
    }
    if (emptyRoom < header.length) {  // it can never go, and must not hold up what follows
      ring.pop();
      ++done.dropped;
      continue;
    }
    if (buffer.room() < header.length) break;  // the buffer is full: the rest goes in the next
    uint8_t* out = buffer.reserve(offset, header.length);
    if (!out) break;
    ring.copyFront(out);
    ring.pop();
    next = offset;
    ++done.messages;
  }
  return done;
}

}  // namespace duzidu
