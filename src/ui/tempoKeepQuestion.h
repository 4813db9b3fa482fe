// The tempo question as the windows ask it: whether the events after a tempo change that is made,
// moved, changed or deleted keep their bar and beat or the time at which they sound. The core's
// commands take the answer as a TempoKeep.
#pragma once

#include <cstdint>

#include "edit/tempoChange.h"

class QWidget;

namespace duzidu {

// Asks in a Yes/No/Cancel box over `parent`: Yes keeps the bar and beat, No the time. false on
// Cancel: the edit is not made.
bool askTempoKeep(QWidget* parent, TempoKeep* keep);
// The same only when events follow the tick; else BarAndBeat without asking.
bool askTempoKeepAfter(QWidget* parent, const Song& song, uint32_t tick, TempoKeep* keep);

}  // namespace duzidu
