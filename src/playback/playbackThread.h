// The playback thread: chases the controllers, programs and SysEx in effect at the start time,
// then sends the song's events through the output ports with their real times, each as early as
// its output wants it, the events of one tick in the order that makes them take effect. It plays
// the player's span, looping it where the span says, and ends every note it started (and lifts the
// pedal) at a stop, a loop seam and the end. Its only time source is the output set-up's clock, so
// a test that drives its clock sets every due time. An output that is lost (its server went away)
// ends it as a stop does, with the player's lostOutputPort set.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu {

class Player;

// The thread body: plays `song` from `startMs` through the player's outputs until its end or
// until the player's `playing` is cleared.
void playbackThread(Player& player, const Song& song, uint32_t startMs);

}  // namespace duzidu
