// The reader's findings about a loaded file (the song's warning bits) in plain words, as the
// Header panel lists them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzidu {

inline constexpr const char* noSongWarningsText = "No problems found.";

// One sentence per set bit, in bit order; empty when no bit is set.
std::vector<std::string> songWarningTexts(uint32_t warnings);

}  // namespace duzidu
