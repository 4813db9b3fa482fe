#include "tracks/trackSummary.h"

namespace duzidu {

namespace {
bool stale = true;
}

void markTrackSummaryStale() { stale = true; }
bool trackSummaryStale() { return stale; }

}  // namespace duzidu
