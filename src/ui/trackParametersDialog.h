// The track list's Track Parameters dialog: name, port, channel, bank, patch, volume and pan of
// the current track.
#pragma once

#include "model/song.h"
#include "tracks/trackParameters.h"

class QWidget;

namespace duzidu {

// Filled from the track's summary; Ok stores the controls' values in `typed` and returns true. A
// field left as filled gives back what it was filled with, so Ok without changes changes nothing.
bool runTrackParametersDialog(QWidget* parent, const Song& song, const TrackSummary& summary,
                              TrackParameterFields& typed);

}  // namespace duzidu
