// The reader's findings about a loaded file (the song's warning bits and its damaged tracks) in
// plain words, as the Header panel lists them and the load message and the tool report them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace duzidu {

inline constexpr const char* noSongWarningsText = "No problems found.";

// One sentence per set bit, in bit order; empty when no bit is set.
std::vector<std::string> songWarningTexts(uint32_t warnings);

// One sentence per track that ends early, saying what was read of it:
// "Track 2 ends early at byte 21115: 1,516 of its events were read."
std::vector<std::string> trackDamageTexts(const Song& song);

// The Header panel's list: songWarningTexts, then trackDamageTexts.
std::vector<std::string> songProblemTexts(const Song& song);

// What opening the song must tell at once (the damaged tracks, one line each, and what that
// means; a gap too long to be saved, with its track and ticks), empty when nothing; the editor shows it in one message after the load.
std::string songLoadWarning(const Song& song);

}  // namespace duzidu
