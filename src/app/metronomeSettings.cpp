/*
 * Loads and stores the metronome settings as profile integers and maps the Settings menu's
 * metronome command ids onto them. The ids form one contiguous block: mode ids start at
 * cmdMetronomeOff, and count-in ids start at cmdCountInBars0 and run through cmdCountInBars0 +
 * maxCountInBars. Running a command changes one setting and stores them all. The checked state
 * reads the same mapping back.
 */
#include "app/metronomeSettings.h"

#include "platform/commandIds.h"
#include "platform/profile.h"

namespace duzidu {

namespace {

// Inclusive last id, one id for each count-in from 0 bars to maxCountInBars.
constexpr int lastCountInCommand = cmdCountInBars0 + static_cast<int>(maxCountInBars);

// Reads the key into `value` when it holds a number within [min, max].
template <typename Value>
void readWithin(const char* key, int min, int max, Value& value) {
  int number = 0;
  // A failed read or an out-of-range number leaves `value` alone, so the caller's default stands.
  // For example, a ClickVelocity of 0 is ignored because that range starts at 1.
  if (readProfileInt(profileAppEditor, key, number) && number >= min && number <= max)
    value = static_cast<Value>(number);
}

}  // namespace

void loadMetronomeSettings(MetronomeSettings& settings) {
  // The mode goes through an int and is cast back only after the 0 to 2 check.
  int mode = static_cast<int>(settings.mode);
  readWithin("Metronome", 0, 2, mode);
  settings.mode = static_cast<MetronomeMode>(mode);
  readWithin("CountInBars", 0, static_cast<int>(maxCountInBars), settings.countInBars);
  readWithin("ClickAccentNote", 0, 127, settings.accentNote);
  readWithin("ClickNote", 0, 127, settings.beatNote);
  readWithin("ClickAccentVelocity", 1, 127, settings.accentVelocity);
  readWithin("ClickVelocity", 1, 127, settings.beatVelocity);
}

void saveMetronomeSettings(const MetronomeSettings& settings) {
  writeProfileInt(profileAppEditor, "Metronome", static_cast<int>(settings.mode));
  writeProfileInt(profileAppEditor, "CountInBars", static_cast<int>(settings.countInBars));
  writeProfileInt(profileAppEditor, "ClickAccentNote", settings.accentNote);
  writeProfileInt(profileAppEditor, "ClickNote", settings.beatNote);
  writeProfileInt(profileAppEditor, "ClickAccentVelocity", settings.accentVelocity);
  writeProfileInt(profileAppEditor, "ClickVelocity", settings.beatVelocity);
}

bool isMetronomeCommand(int commandId) {
  return commandId >= cmdMetronomeOff && commandId <= lastCountInCommand;
}

bool runMetronomeCommand(MetronomeSettings& settings, int commandId) {
  if (!isMetronomeCommand(commandId)) return false;
  // Ids below cmdCountInBars0 are modes, counted from cmdMetronomeOff; cmdMetronomeOff + 2 selects
  // mode 2.
  if (commandId < cmdCountInBars0)
    settings.mode = static_cast<MetronomeMode>(commandId - cmdMetronomeOff);
  else
    settings.countInBars = static_cast<uint32_t>(commandId - cmdCountInBars0);
  // All six keys are written, not only the one changed.
  saveMetronomeSettings(settings);
  return true;
}

bool metronomeCommandChecked(const MetronomeSettings& settings, int commandId) {
  if (!isMetronomeCommand(commandId)) return false;
  if (commandId < cmdCountInBars0)
    return settings.mode == static_cast<MetronomeMode>(commandId - cmdMetronomeOff);
  // The same offset mapping, so an item is checked exactly when running its command would leave
  // the settings unchanged.
  return settings.countInBars == static_cast<uint32_t>(commandId - cmdCountInBars0);
}

}  // namespace duzidu
