#include "edit/velocityScale.h"

#include "document/appState.h"
#include "document/editBracket.h"
#include "platform/viewHooks.h"

namespace duzidu {

int32_t rampStart = 100;
int32_t rampEnd = 100;
int32_t rampPercents = 1;

bool velocityScale(Document& doc) {
  if (!acquireSong(doc)) return false;
  if (!doc.hooks().runDialog(dialogVelocityScale) || doc.song.eventCount == 0 ||
      rampStart < 0 || rampEnd < 0 || (!rampPercents && (rampStart > 127 || rampEnd > 127))) {
    releaseSong(doc);
    return false;
  }
  int selected = countSelectedTracks(doc);
  uint32_t from = doc.markFrom;
  uint32_t to = doc.markThru;
  if (doc.markFrom >= doc.markThru) {
    from = 0;
    to = doc.song.lastEvent->tick;
  }
  if (!beforeEdit(doc)) return false;
  // 64 bits: the products of large setting values and tick distances need more than 32.
  const int64_t start = rampStart;
  const int64_t rise = int64_t{rampEnd} - rampStart;
  const int64_t span = int64_t{to} - from;
  for (Event* event = doc.song.firstEvent; event; event = event->next) {
    if ((event->status & 0xF0) != 0x90 || event->length < 2 || event->data[1] == 0 ||
        !trackPasses(doc, *event, selected) || !inMarkedRange(doc, event->tick))
      continue;
    // A ramp of no length (every event at tick 0, nothing marked) takes the start value.
    int64_t v = start;
    if (rise != 0 && span != 0) v = start + rise * (int64_t{event->tick} - from) / span;
    if (rampPercents) v = v * event->data[1] / 100;
    if (v < 1) v = 1;
    if (v > 127) v = 127;
    event->data[1] = static_cast<uint8_t>(v);
  }
  afterEdit(doc);
  return true;
}

}  // namespace duzidu
