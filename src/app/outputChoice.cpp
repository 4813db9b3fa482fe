/*
 * Builds the output list shown to the user, finds the current system's port names, and records a
 * new port 1 choice. A choice only writes FirstPort and sets outputChoicePending; the outputs are
 * set up again later.
 */
#include "app/outputChoice.h"

#include <algorithm>

#include "platform/profile.h"
#include "playback/midiApiProbe.h"
#include "playback/systemOutputs.h"

namespace duzidu {

std::vector<OutputEntry> outputEntries(const std::vector<std::string>& names,
                                       const Player& player) {
  std::vector<OutputEntry> entries;
  for (const std::string& name : names) entries.push_back({name});
  const std::string& stored = player.firstPortSetting;
  // With no port open inUse is empty, so with nothing stored no entry is chosen unless a port name
  // is empty.
  const std::string inUse = player.output.portCount > 0 ? player.output.outputPorts[0].hwName : "";
  auto chosen = [&](const OutputEntry& entry) {
    // A stored choice matches as a substring, and the first such port is chosen.
    return stored.empty() ? entry.name == inUse : entry.name.find(stored) != std::string::npos;
  };
  auto found = std::find_if(entries.begin(), entries.end(), chosen);
  if (found != entries.end())
    found->chosen = true;
  else if (!stored.empty())
    entries.push_back({stored, true, true});
  return entries;
}

std::vector<std::string> currentOutputNames(const Player& player) {
  return systemOutputNames(chooseMidiApi(player.midiApiSetting));
}

void chooseOutput(Player& player, const std::string& name) {
  // An unchanged name neither writes the profile nor sets a pending change.
  if (name == player.firstPortSetting) return;
  player.firstPortSetting = name;
  player.outputChoicePending = true;
  profile().write(profileAppEditor, "FirstPort", name);
}

std::string outputInUse(const Player& player) {
  if (player.output.portCount > 0) return player.output.outputPorts[0].hwName;
  return "no MIDI output";
}

}  // namespace duzidu
