/*
 * Returns the first listed output of the API named target, opened under thruPortName; if that one
 * fails to open, no other is tried.
 */
#include "playback/thruOutput.h"

#include "playback/rtmidiPorts.h"

namespace duzidu {

std::unique_ptr<MidiOut> openThruOutput(MidiApi api, const std::string& target) {
  for (std::unique_ptr<MidiOut>& out : listRtMidiOutputs(api)) {
    if (out->name() != target) continue;
    if (!out->open(thruPortName)) return nullptr;
    return std::move(out);
  }
  return nullptr;
}

}  // namespace duzidu
