// The metronome's settings in the profile ("VEVODUDe"): "Metronome" (0 off, 1 while playing,
// 2 count-in only), "CountInBars" (0 to 4), "ClickAccentNote" and "ClickNote" (0 to 127),
// "ClickAccentVelocity" and "ClickVelocity" (1 to 127); and the Settings menu's commands that
// choose them, each stored at once.
#pragma once

#include "playback/metronome.h"

namespace duzidu {

// An absent or out-of-range key keeps its default.
void loadMetronomeSettings(MetronomeSettings& settings);
void saveMetronomeSettings(const MetronomeSettings& settings);

// The Settings menu's metronome commands (cmdMetronomeOff ... cmdCountInBars0 + 4).
bool isMetronomeCommand(int commandId);
// Applies and stores the command's choice; false for another id.
bool runMetronomeCommand(MetronomeSettings& settings, int commandId);
// Whether the command's item shows a check now.
bool metronomeCommandChecked(const MetronomeSettings& settings, int commandId);

}  // namespace duzidu
