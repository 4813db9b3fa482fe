/*
 * Every mark change goes through setMarks, which stores both ends and tells the windows
 * changeMarks. The tick forms end one past the tick, so the exclusive end still holds that event.
 * The bar forms turn bar numbers into their start ticks through the song's timing.
 */
#include "document/markRange.h"

#include <algorithm>

#include "model/timing.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

void setMarks(Document& doc, uint32_t from, uint32_t thru) {
  doc.markFrom = from;
  doc.markThru = thru;
  doc.hooks().documentChanged(changeMarks);
}

// The tick after `tick`, so that the event at `tick` lies in a range that ends there.
uint32_t after(uint32_t tick) { return tick == UINT32_MAX ? tick : tick + 1; }

// A negative bar is clamped to bar 0, and the position is that bar's first tick.
uint32_t barStart(const Document& doc, int32_t bar) {
  return positionToTick(doc.song, {static_cast<uint32_t>(std::max(0, bar)), 0, 0});
}

}  // namespace

bool isMarkedTick(const Document& doc, uint32_t tick) {
  return doc.markFrom < doc.markThru && doc.markFrom <= tick && tick < doc.markThru;
}

void markFromTick(Document& doc, uint32_t tick) { setMarks(doc, tick, doc.markThru); }

void markThruTick(Document& doc, uint32_t tick) { setMarks(doc, doc.markFrom, after(tick)); }

void markTickSpan(Document& doc, uint32_t anchor, uint32_t tick) {
  // An anchor of 500 and a tick of 200 give from 200 and thru 501.
  setMarks(doc, std::min(anchor, tick), after(std::max(anchor, tick)));
}

MarkedBars markedBars(const Document& doc) {
  if (doc.markFrom >= doc.markThru) return {};
  // markThru is exclusive, so the last bar is the one holding tick markThru - 1.
  return {static_cast<int32_t>(tickToPosition(doc.song, doc.markFrom).bar),
          static_cast<int32_t>(tickToPosition(doc.song, doc.markThru - 1).bar)};
}

void markBars(Document& doc, int32_t from, int32_t thru) {
  // Bars 5 and 3 mark from the start of bar 3 to the start of bar 6.
  setMarks(doc, barStart(doc, std::min(from, thru)), barStart(doc, std::max(from, thru) + 1));
}

void markFromBar(Document& doc, int32_t bar) { setMarks(doc, barStart(doc, bar), doc.markThru); }

void markThruBar(Document& doc, int32_t bar) {
  setMarks(doc, doc.markFrom, barStart(doc, bar + 1));
}

}  // namespace duzidu
