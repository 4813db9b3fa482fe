#include "app/inputChoice.h"

#include <algorithm>

#include "platform/profile.h"

namespace duzidu {

namespace {

constexpr const char* inputPortKey = "InputPort";
constexpr const char* thruKey = "ThruToTrackChannel";
constexpr const char* recordModeKey = "RecordMode";

}  // namespace

InputSettings loadInputSettings() {
  InputSettings settings;
  profile().read(profileAppEditor, inputPortKey, settings.port);
  int value = 1;
  if (readProfileInt(profileAppEditor, thruKey, value)) settings.thruToTrackChannel = value != 0;
  value = 0;
  if (readProfileInt(profileAppEditor, recordModeKey, value) && value == 1)
    settings.recordMode = RecordMode::ReplaceRange;
  return settings;
}

void saveInputSettings(const InputSettings& settings) {
  profile().write(profileAppEditor, inputPortKey, settings.port);
  writeProfileInt(profileAppEditor, thruKey, settings.thruToTrackChannel ? 1 : 0);
  writeProfileInt(profileAppEditor, recordModeKey,
                  settings.recordMode == RecordMode::ReplaceRange ? 1 : 0);
}

std::vector<InputEntry> inputEntries(const std::vector<std::string>& names,
                                     const std::string& port, const std::string& inUse) {
  std::vector<InputEntry> entries;
  for (const std::string& name : names) entries.push_back({name});
  auto chosen = [&](const InputEntry& entry) {
    return port.empty() ? entry.name == inUse : entry.name.find(port) != std::string::npos;
  };
  auto found = std::find_if(entries.begin(), entries.end(), chosen);
  if (found != entries.end())
    found->chosen = true;
  else if (!port.empty())
    entries.push_back({port, true, true});
  return entries;
}

}  // namespace duzidu
