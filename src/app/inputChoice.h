// Which MIDI input the program reads ("InputPort" in the profile, a part of the input's name as
// "FirstPort" is of an output's), where MIDI thru sends what arrives (the player's port 1, through
// a path of its own), and what Settings > MIDI Input sets besides: "Thru to current track's
// channel" and the recording mode, all kept in the profile.
#pragma once

#include <string>
#include <vector>

#include "edit/recordedTake.h"
#include "playback/midiInput.h"
#include "playback/player.h"

namespace duzidu {

// "VEVODUDe"/"InputPort"; empty when not set.
std::string loadInputPort();
void saveInputPort(const std::string& name);

// Opens the input `inputPort` chooses (else the first) on the player's MIDI system, and gives
// thru its output. false, with no input open, when there is none or it does not open.
bool openChosenInput(MidiInput& input, const Player& player, const std::string& inputPort);
// Thru follows the player's outputs (call it again after they are set up anew): a path of its own
// to port 1 (into the built-in synthesizer, its queue); nowhere when the player has no port.
void followOutputWithThru(MidiInput& input, const Player& player);

struct InputSettings {
  std::string port;  // InputPort
  bool thruToTrackChannel = true;
  RecordMode recordMode = RecordMode::Merge;
};

// "InputPort", "ThruToTrackChannel" (0 or 1) and "RecordMode" (0 Merge, 1 Replace in the marked
// range); an absent or unreadable key keeps its default.
InputSettings loadInputSettings();
void saveInputSettings(const InputSettings& settings);

struct InputEntry {
  std::string name;
  bool chosen = false;   // the stored choice, or without one the input in use
  bool missing = false;  // the stored choice, not among the inputs found
};

// The entries for `names` (in the order `ports --input` lists them): the first whose name
// contains the stored `port` chosen (the stored text added at the end as missing when none
// does), else the input in use.
std::vector<InputEntry> inputEntries(const std::vector<std::string>& names,
                                     const std::string& port, const std::string& inUse);

}  // namespace duzidu
