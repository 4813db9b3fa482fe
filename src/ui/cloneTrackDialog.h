// The track list's Clone dialog: the destination of the current track's copy.
#pragma once

#include "document/document.h"

class QWidget;

namespace duzidu {

// Offers the tracks without events and the number after the last track; Ok puts the typed
// destination in `destination` and returns true. A destination that is not a track number
// 0 ... 32766, or `source`, the track being cloned, keeps the dialog open and says why.
bool runCloneTrackDialog(QWidget* parent, Document& doc, int32_t source, int32_t* destination);

}  // namespace duzidu
