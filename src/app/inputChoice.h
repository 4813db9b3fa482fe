// The choice of the MIDI input and what is done with it, as Settings > MIDI Input sets them: the
// port ("InputPort": a port whose name contains it is read, like FirstPort for the output),
// "Thru to current track's channel" and the recording mode, all kept in the profile.
#pragma once

#include <string>
#include <vector>

#include "edit/recordedTake.h"

namespace duzidu {

struct InputSettings {
  std::string port;
  bool thruToTrackChannel = true;
  RecordMode recordMode = RecordMode::Merge;
};

// An absent or unreadable key keeps its default.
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
