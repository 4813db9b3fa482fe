#include "events/eventSearch.h"

namespace duzidu {

FindResult findEvent(const Song& song, uint32_t from, const FindQuery& query,
                     FindDirection direction, const std::function<bool(const Event&)>& listed) {
  const auto count = static_cast<uint32_t>(song.eventIndex.size());
  if (count == 0) return {};
  const bool forward = direction == FindDirection::Next;
  // A start beyond the song stands just before the first event (after the last one, going back),
  // so nothing counts as wrapped until the search passes an end.
  int64_t at = from < count ? int64_t{from} : forward ? -1 : int64_t{count};
  bool wrapped = false;
  for (uint32_t step = 0; step < count; ++step) {
    at += forward ? 1 : -1;
    if (at < 0 || at >= int64_t{count}) {
      at = at < 0 ? count - 1 : 0;
      wrapped = true;
    }
    const Event& event = *song.eventIndex[static_cast<size_t>(at)];
    if (isFindStop(event) && query.matches(event, song.encoding.name) &&
        (!listed || listed(event)))
      return {true, static_cast<uint32_t>(at), wrapped};
  }
  return {};
}

}  // namespace duzidu
