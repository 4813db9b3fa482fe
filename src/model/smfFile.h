// Loading a song from a file and saving it to one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/song.h"

namespace duzidu {

// Offsets and lengths in a MIDI file are 32-bit: a larger file cannot be one of our songs.
inline constexpr uint64_t maxSongFileSize = 0xFFFFFFFFu;

struct GuardedRange;

// A regular file's bytes, mapped read-only, so that loading pays only for the pages the reader
// touches. Should another program cut the file short while it is mapped, the missing pages read
// as zeros and changed() says so.
class FileImage {
 public:
  FileImage() = default;
  ~FileImage() { close(); }
  FileImage(const FileImage&) = delete;
  FileImage& operator=(const FileImage&) = delete;

  // False, with the reason in `error`, when the path is not a regular file (a FIFO is refused
  // without waiting for a writer), is larger than maxSongFileSize, or cannot be opened or mapped.
  bool open(const std::string& path, std::string* error);
  void close();
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  // Part of the file vanished while it was mapped: what was read there is not the file.
  bool changed() const;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  GuardedRange* guard_ = nullptr;
};

// The last tick a loaded song may hold: the list orders ticks as signed 32-bit numbers, so an
// event at 2^31 or later would sort first and could not be written back.
inline constexpr uint32_t lastSongTick = 0x7FFFFFFF;

// Reads a file's bytes into the song, sorts, times and indexes it. On failure (no events, or an
// event after lastSongTick) the song is cleared and `error` says why, naming `path`.
bool readSongBytes(const uint8_t* bytes, size_t size, const std::string& path, Song& song,
                   std::string* error);
// The same from a mapped file, which also fails when the file was cut short while it was read.
bool readSongImage(const FileImage& image, const std::string& path, Song& song,
                   std::string* error);

// Reads the file with readSongImage. On failure the song is cleared and `error` says why.
bool loadSongFile(const std::string& path, Song& song, std::string* error = nullptr);

// Writes the song with writeSmf. The target is replaced only once the whole image is on disk
// (a temporary file in the same folder, flushed, then renamed over it); on failure it is left as
// it was. A symbolic link is followed: the file it leads to is replaced and the link stays. A
// target that exists but is not a regular file (a folder, FIFO or device) is refused, and so is
// one the user may not write. The replaced file's mode is kept, and its owner and group where the
// system allows. The temporary file is left behind by no signal (see FileReplacement).
bool saveSongFile(const std::string& path, const Song& song, std::string* error = nullptr);

}  // namespace duzidu
