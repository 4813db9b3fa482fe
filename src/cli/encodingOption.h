// "--encoding NAME" of the commands that show a song's texts: the encoding they are read in,
// detection's when the option is absent or says "automatic".
#pragma once

#include <string>
#include <vector>

#include "model/song.h"

namespace duzidu::cli {

inline constexpr const char* encodingOptionUsage = "[--encoding NAME]";

// Takes the option out of `args` (wherever it stands) into `name`. False with the message on
// stderr when NAME is missing or no encoding the system converts.
bool takeEncodingOption(std::vector<std::string>& args, std::string* name);

// After the load: the song's texts read in `name` (as takeEncodingOption left it).
void applyEncodingOption(Song& song, const std::string& name);

// "Shift-JIS", with "(uncertain)" when the texts disagreed, "(chosen)" when not detected.
std::string encodingDescription(const Song& song);

}  // namespace duzidu::cli
