// The marked range made with the pointer and the keys: from or through an event or a bar, and a
// span between two events. The windows shade what these mark; the Mark menu's commands stay as
// they are.
#pragma once

#include <cstdint>

#include "document/document.h"

namespace duzidu {

// A range is marked (not the whole song by default) and the tick lies in it.
bool isMarkedTick(const Document& doc, uint32_t tick);

// "Mark from here" and "Mark thru here" on an event: the range starts at its tick, or ends
// after it, so the event itself is marked.
void markFromTick(Document& doc, uint32_t tick);
void markThruTick(Document& doc, uint32_t tick);
// The range between two events' ticks, both included, in either order.
void markTickSpan(Document& doc, uint32_t anchor, uint32_t tick);

// The bars a marked range touches; none when no range is marked.
struct MarkedBars {
  int32_t first = 0;
  int32_t last = -1;  // < first: no bar
  bool contains(int32_t bar) const { return first <= bar && bar <= last; }
};
MarkedBars markedBars(const Document& doc);
// Whole bars from one bar through another, in either order.
void markBars(Document& doc, int32_t from, int32_t thru);
// "Mark from here" and "Mark thru here" on a bar: from its start, or through its end.
void markFromBar(Document& doc, int32_t bar);
void markThruBar(Document& doc, int32_t bar);

}  // namespace duzidu
