#include "playback/midiOutput.h"

#include <algorithm>

namespace duzidu {

std::string MidiOutput::init(OutputChoice choice, PlaybackClock& clock) {
  shutdown();
  std::vector<std::string> outputNames;
  for (const auto& output : choice.outputs) outputNames.push_back(output->name());
  auto taken = [&](const std::string& name) {
    for (const OutputPort& port : outputPorts)
      if (port.portName == name) return true;
    if (std::find(outputNames.begin(), outputNames.end(), name) != outputNames.end()) return true;
    return choice.nameTakenElsewhere && choice.nameTakenElsewhere(name);
  };
  // One counter for the whole set-up, increased before every attempt: the first name is
  // "DIZova 2", and a taken name moves every later port's name on.
  uint32_t nameNumber = 1;
  for (auto& output : choice.outputs) {
    if (static_cast<int>(outputPorts.size()) >= maxOutputPorts) break;
    std::string name;
    do name = "DIZova " + std::to_string(++nameNumber);
    while (taken(name));
    OutputPort port{output->name(), name, std::move(output)};
    if (!port.out->open(port.portName)) {
      std::string reason = port.hwName + ": the output could not be opened";
      shutdown();
      return reason;
    }
    outputPorts.push_back(std::move(port));
  }
  portCount = static_cast<int>(outputPorts.size());
  // A metronome output that does not open only loses the clicks their own sound.
  if (choice.clicks && choice.clicks->open(clickPortName)) clickOut = std::move(choice.clicks);
  clock_ = &clock;
  return {};
}

void MidiOutput::shutdown() {
  for (OutputPort& port : outputPorts) port.out->close();
  outputPorts.clear();
  portCount = 0;
  if (clickOut) clickOut->close();
  clickOut.reset();
  clock_ = nullptr;
}

int MidiOutput::lostPort(const char** why) const {
  for (int i = 0; i < portCount; ++i) {
    if (const char* reason = outputPorts[static_cast<size_t>(i)].out->lost()) {
      if (why) *why = reason;
      return i;
    }
  }
  return -1;
}

}  // namespace duzidu
