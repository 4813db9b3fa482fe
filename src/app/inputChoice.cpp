/*
 * Keeps the MIDI input choice and its options in the profile, opens the chosen input, and points
 * its thru at the player's port 1. openChosenInput and followOutputWithThru both pick the MIDI
 * system from the player's midiApiSetting. followOutputWithThru can be called again whenever the
 * player's ports change. inputEntries builds the list a settings view shows, marking either the
 * stored choice or the input in use.
 */
#include "app/inputChoice.h"

#include <algorithm>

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
  // Without rtmidiReady or any port, thru is cleared rather than left on an old output.
  if (!player.rtmidiReady || player.output.outputPorts.empty()) {
    input.setThruOutput(nullptr);
    return;
  }
  const OutputPort& port = player.output.outputPorts.front();
  // A thru that already targets port 1's hardware name and is not lost is kept, so repeated calls
  // do not reopen it.
  if (input.thruOutput() && input.thruOutput()->name() == port.hwName &&
      !input.thruOutput()->lost())
    return;
  // A thru path offered by the port's own output is preferred. Only when there is none is a
  // separate output opened by name.
  std::unique_ptr<MidiOut> path = port.out ? port.out->thruPath() : nullptr;
  input.setThruOutput(path ? std::move(path) : openThruOutput(api, port.hwName));
}

namespace {

constexpr const char* thruKey = "ThruToTrackChannel";
constexpr const char* recordModeKey = "RecordMode";

}  // namespace

InputSettings loadInputSettings() {
  InputSettings settings;
  settings.port = loadInputPort();
  // A failed read leaves the settings' defaults. Any nonzero thru value counts as on, but only
  // exactly 1 selects ReplaceRange, so 2 stays Merge.
  int value = 1;
  if (readProfileInt(profileAppEditor, thruKey, value)) settings.thruToTrackChannel = value != 0;
  value = 0;
  if (readProfileInt(profileAppEditor, recordModeKey, value) && value == 1)
    settings.recordMode = RecordMode::ReplaceRange;
  return settings;
}

void saveInputSettings(const InputSettings& settings) {
  saveInputPort(settings.port);
  writeProfileInt(profileAppEditor, thruKey, settings.thruToTrackChannel ? 1 : 0);
  writeProfileInt(profileAppEditor, recordModeKey,
                  settings.recordMode == RecordMode::ReplaceRange ? 1 : 0);
}

std::vector<InputEntry> inputEntries(const std::vector<std::string>& names,
                                     const std::string& port, const std::string& inUse) {
  std::vector<InputEntry> entries;
  for (const std::string& name : names) entries.push_back({name});
  auto chosen = [&](const InputEntry& entry) {
    // A stored port matches as a substring: "Keys" chooses "USB Keys 1". With nothing stored, only
    // the exact name in use matches.
    return port.empty() ? entry.name == inUse : entry.name.find(port) != std::string::npos;
  };
  auto found = std::find_if(entries.begin(), entries.end(), chosen);
  // Only the first match is chosen. An unmatched stored port is appended as both chosen and
  // missing; with neither a match nor a stored port, nothing is chosen.
  if (found != entries.end())
    found->chosen = true;
  else if (!port.empty())
    entries.push_back({port, true, true});
  return entries;
}

}  // namespace duzidu
