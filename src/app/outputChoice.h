// The choice of the MIDI output that plays as port 1, shared by the Settings dialog and the
// command-line tool: the ports as `ports` lists them, the one in use ticked, a stored choice that
// is no longer there shown as missing rather than silently replaced.
#pragma once

#include <string>
#include <vector>

#include "playback/player.h"

namespace duzidu {

struct OutputEntry {
  std::string name;
  bool chosen = false;   // the stored choice, or without one the port in use
  bool missing = false;  // the stored choice, not among the ports found
};

// The entries for `names` (in the order `ports` lists them): the player's stored FirstPort
// chosen (added at the end as missing when no name contains it), else its port 1 in use.
std::vector<OutputEntry> outputEntries(const std::vector<std::string>& names,
                                       const Player& player);
// The ports of the player's MIDI system as `ports` lists them, found again on every call.
std::vector<std::string> currentOutputNames(const Player& player);
// Stores `name` as FirstPort; the outputs are set up again at the next Play.
void chooseOutput(Player& player, const std::string& name);
// What the Control Line shows: port 1's full name, or that there is none.
std::string outputInUse(const Player& player);

}  // namespace duzidu
