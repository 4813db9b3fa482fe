// What the tool prints: standard output with every write checked, and the reader's warnings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/song.h"

namespace duzidu::cli {

// Writes to standard output; false once a write has failed (later writes are then skipped, so a
// long listing into a full disk stops early).
bool writeOut(std::string_view text);

// Flushes and closes standard output at the end of the run. Returns the exit code: `exitCode`, or
// 1 with "write error" and the reason on stderr when a write failed.
int finishOutput(int exitCode);

// The names of the warning bits that are set, separated by blanks; "none" when there are none.
std::string warningNames(uint32_t warnings);

// Tells on stderr what the reader found irregular in the file, for commands that write the song
// again: what it could not read is not in the written file either.
void reportWarnings(const std::string& path, const Song& song);
// Before the song is written to `path`: a format-0 song of several tracks takes format 1, which
// is said on stderr.
void settleFormatBeforeSaving(const std::string& path, Song& song);
// Only the tracks that end early, one line each, as reportWarnings ends.
void reportTrackDamage(const std::string& path, const Song& song);

}  // namespace duzidu::cli
