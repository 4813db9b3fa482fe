#include "app/inputChoice.h"

#include "platform/profile.h"
#include "playback/midiApiProbe.h"
#include "playback/systemInputs.h"
#include "playback/thruOutput.h"

namespace duzidu {

std::string loadInputPort() {
  std::string name;
  profile().read(profileAppEditor, "InputPort", name);
  return name;
}

void saveInputPort(const std::string& name) { profile().write(profileAppEditor, "InputPort", name); }

bool openChosenInput(MidiInput& input, const Player& player, const std::string& inputPort) {
  const MidiApi api = chooseMidiApi(player.midiApiSetting);
  if (!input.open(chooseInput(api, inputPort))) return false;
  followOutputWithThru(input, player);
  return true;
}

void followOutputWithThru(MidiInput& input, const Player& player) {
  const MidiApi api = chooseMidiApi(player.midiApiSetting);
  if (!player.rtmidiReady || player.output.outputPorts.empty()) {
    input.setThruOutput(nullptr);
    return;
  }
  const std::string& target = player.output.outputPorts.front().hwName;
  if (input.thruOutput() && input.thruOutput()->name() == target && !input.thruOutput()->lost())
    return;
  input.setThruOutput(openThruOutput(api, target));
}

}  // namespace duzidu
