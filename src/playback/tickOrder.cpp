/*
 * Sorts one tick's events by rank, in runs cut at each barrier event, so no event crosses a
 * barrier and the barrier itself keeps its place.
 */
#include "playback/tickOrder.h"

#include <algorithm>

namespace duzidu {

int tickRank(const Event& event) {
  const uint8_t kind = event.status & 0xF0;
  const uint8_t first = event.length >= 1 ? event.data()[0] : 0;
  const uint8_t second = event.length >= 2 ? event.data()[1] : 0;
  // System messages and bytes below 0x80 have no channel kind, so they take the middle rank.
  if (event.status >= 0xF0 || event.status < 0x80) return 2;
  if (kind == 0x80 || (kind == 0x90 && second == 0)) return 0;
  if (kind == 0x90) return 3;
  if (kind == 0xC0 || (kind == 0xB0 && (first == 0 || first == 32))) return 1;
  return 2;
}

bool isTickBarrier(const Event& event) {
  return event.status == statusSysEx || event.status == statusSysExCont ||
         (event.isMeta(metaPort) && event.length >= 1);
}

void orderTickEvents(std::vector<const Event*>& events) {
  auto begin = events.begin();
  while (begin != events.end()) {
    auto barrier = std::find_if(begin, events.end(), [](const Event* e) { return isTickBarrier(*e); });
    // Insertion sort: stable, in place, and ticks hold few events.
    for (auto i = begin; i != barrier; ++i) {
      const Event* event = *i;
      int rank = tickRank(*event);
      auto j = i;
      // Shifting only while the earlier event ranks strictly higher keeps equal ranks in song
      // order; for example Note On, program change, Note Off comes out as Note Off, program
      // change, Note On.
      for (; j != begin && tickRank(**(j - 1)) > rank; --j) *j = *(j - 1);
      *j = event;
    }
    // The next run starts just after the barrier.
    begin = barrier == events.end() ? barrier : barrier + 1;
  }
}

}  // namespace duzidu
