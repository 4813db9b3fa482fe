// Which MIDI input the program reads ("InputPort" in the profile, a part of the input's name as
// "FirstPort" is of an output's) and where MIDI thru sends what arrives: the player's port 1,
// through a path of its own.
#pragma once

#include <string>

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
// to port 1; nowhere when the player has no port or port 1 is the built-in synthesizer.
void followOutputWithThru(MidiInput& input, const Player& player);

}  // namespace duzidu
