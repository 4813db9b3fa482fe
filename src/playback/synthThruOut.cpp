/*
 * Feeds thru's messages into the synthesizer's queue and reports the path lost once live audio
 * stops.
 */
#include "playback/synthThruOut.h"

namespace duzidu {

bool SynthThruOut::send(const MidiBytes* messages, size_t count, MidiTime) {
  bool all = true;
  for (size_t i = 0; i < count; ++i)
    all = synth_->queue(messages[i].bytes, messages[i].length) && all;
  return all;
}

const char* SynthThruOut::lost() const {
  return synth_->liveRunning() ? nullptr : "The built-in synthesizer stopped.";
}

}  // namespace duzidu
