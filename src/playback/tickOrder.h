// The order in which the events of one tick go out: within a channel, Note Offs first, then bank
// selects and program changes, then the other controllers, pressure and bend, then Note Ons, so a
// file that puts the program change after the note at the same tick still sounds with the
// instrument it meant, and a note ended and struck again at one tick is heard. The song's own
// order is not changed; a SysEx or a MIDI Port event keeps its place, and what comes before it
// goes before it.
#pragma once

#include <vector>

#include "model/song.h"

namespace duzidu {

// The place of an event among the channel messages of its tick: 0 Note Off (or a Note On of
// velocity 0), 1 bank select or program change, 2 another channel message, 3 Note On; 2 also
// for anything that is not a channel message.
int tickRank(const Event& event);
// true for an event the others of its tick may not pass: a SysEx, an escape or a MIDI Port event.
bool isTickBarrier(const Event& event);
// Reorders `events`, the events of one tick in song order, into the order they are sent.
// Stable: events of the same rank keep their order. Does not allocate.
void orderTickEvents(std::vector<const Event*>& events);

}  // namespace duzidu
