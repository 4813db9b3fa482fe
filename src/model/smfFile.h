// Loading a song from a file and saving it to one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/song.h"

namespace duzidu {

// The whole of a regular file in memory; false, with the reason in `error`, when it cannot be
// opened or read in full.
bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);

// Reads the file, sorts and times the song. On failure the song is cleared and `error` says why.
bool loadSongFile(const std::string& path, Song& song, std::string* error = nullptr);

// Writes the song with writeSmf. The target is replaced only once the whole image is on disk
// (a temporary file beside it, flushed, then renamed over it); on failure it is left as it was.
bool saveSongFile(const std::string& path, const Song& song, std::string* error = nullptr);

}  // namespace duzidu
