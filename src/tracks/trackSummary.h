// Per-track summaries and the bars grid of the track list, rebuilt lazily after changes.
#pragma once

namespace duzidu {

// Called by every completed change: the summary is rebuilt before it is next read.
void markTrackSummaryStale();
bool trackSummaryStale();

}  // namespace duzidu
