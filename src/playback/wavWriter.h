// Writes 16-bit stereo PCM as a WAV file. Like every file we save, the samples go to a temporary
// file beside the target, which replaces the target only once all of it is on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/fileReplacement.h"

namespace duzidu {

class WavWriter {
 public:
  // The most frames a WAV file can hold: its sizes are 32-bit.
  static constexpr uint64_t maxFrames = (0xFFFFFFFFull - 36) / 4;

  WavWriter() = default;  // an unfinished file is removed when the writer goes
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Opens the temporary file for `path`; false with the reason in `error`.
  bool open(const std::string& path, int sampleRate, std::string* error = nullptr);
  // Appends interleaved frames (left, right). A failure is remembered and reported by finish().
  void append(const int16_t* stereo, size_t frames);
  // Completes the header, flushes and renames over the target; false, target untouched, on
  // any failure since open.
  bool finish(std::string* error = nullptr);
  // Drops the temporary file; the target stays as it was.
  void abort();

  uint64_t frames() const { return frames_; }

 private:
  void flushBuffer();
  void failWith(const std::string& reason);

  std::string path_;
  FileReplacement file_;
  int sampleRate_ = 0;
  uint64_t frames_ = 0;
  uint64_t written_ = 0;  // bytes in the file so far, header included
  std::vector<uint8_t> buffer_;
  std::string failure_;
};

}  // namespace duzidu
