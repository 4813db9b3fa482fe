/*
 * Times everything from the clock's creation, held in origin_.
 */
#include "playback/playbackClock.h"

#include <thread>

namespace duzidu {

uint32_t SteadyPlaybackClock::now() {
  // Whole milliseconds; the uint32_t cast wraps after about 49.7 days.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now() - origin_)
                                   .count());
}

void SteadyPlaybackClock::sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

MidiTime SteadyPlaybackClock::dueTime(uint32_t ms) const {
  // Value 0 becomes midiNow, meaning at once.
  return ms == 0 ? midiNow : origin_ + std::chrono::milliseconds(ms);
}

}  // namespace duzidu
