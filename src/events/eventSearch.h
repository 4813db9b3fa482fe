// Find Next and Find Previous as a plain function of the song: from one event to the next one a
// query matches, going round past the ends.
#pragma once

#include <cstdint>
#include <functional>

#include "events/findQuery.h"
#include "model/song.h"

namespace duzidu {

enum class FindDirection { Next, Previous };

struct FindResult {
  bool found = false;
  uint32_t index = 0;    // the event found, in the song's event index
  bool wrapped = false;  // the search went past an end and on from the other
};

// The nearest event after (or before) the event with index `from` that the query matches and
// Find stops at, among those `listed` passes (every event when it is empty). Past the last event
// the search goes on from the first (past the first from the last); the event at `from` itself
// comes last, so a single match is found again. A `from` beyond the song starts at its first
// event (its last one, going back). The song's event index must be built.
FindResult findEvent(const Song& song, uint32_t from, const FindQuery& query,
                     FindDirection direction,
                     const std::function<bool(const Event&)>& listed = {});

}  // namespace duzidu
