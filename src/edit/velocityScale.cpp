#include "edit/velocityScale.h"

#include "document/editBracket.h"

namespace duzidu {

std::string velocityRampRefusal(const VelocityRamp& ramp) {
  if (ramp.start < 0 || ramp.end < 0) return "a value cannot be negative";
  if (!ramp.percents && (ramp.start > 127 || ramp.end > 127))
    return "absolute velocities must lie in 0..127";
  return {};
}

EditResult velocityScale(Document& doc, const Range& range, const VelocityRamp& ramp) {
  if (std::string why = velocityRampRefusal(ramp); !why.empty())
    return EditResult::refused(std::move(why));
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  uint32_t from = range.from;
  uint32_t to = range.thru;
  if (range.wholeSong()) {
    from = 0;
    to = doc.song.lastEvent->tick;
  }
  // Only velocities change.
  if (!beforeEdit(doc, EditScope::inOrder())) return EditResult::refused(noSnapshotReason);
  // 64 bits: the products of large setting values and tick distances need more than 32.
  const int64_t start = ramp.start;
  const int64_t rise = int64_t{ramp.end} - ramp.start;
  const int64_t span = int64_t{to} - from;
  for (Event* event = doc.song.firstEvent; event; event = event->next()) {
    if ((event->status & 0xF0) != 0x90 || event->length < 2 || event->data()[1] == 0 ||
        !range.holds(*event))
      continue;
    // A ramp of no length (every event at tick 0, nothing marked) takes the start value.
    int64_t v = start;
    if (rise != 0 && span != 0) v = start + rise * (int64_t{event->tick} - from) / span;
    if (ramp.percents) v = v * event->data()[1] / 100;
    if (v < 1) v = 1;
    if (v > 127) v = 127;
    event->data()[1] = static_cast<uint8_t>(v);
  }
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
