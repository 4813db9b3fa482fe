/*
 * Streams 16-bit stereo samples, little-endian, into a FileReplacement temporary file through a 64
 * KiB buffer, written with pwrite at a running offset that starts past the 44-byte header. The
 * first write failure is kept with the path in failure_ and silences later appends and flushes.
 * finish builds the header from the frame count, writes it at offset 0 and commits; on failure it
 * abandons the temporary file. open must come before append.
 */
#include "playback/wavWriter.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace duzidu {

namespace {

constexpr size_t headerBytes = 44;
// Samples gather up to this many bytes before each pwrite.
constexpr size_t bufferBytes = 1 << 16;

void putLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool writeAllAt(int fd, const uint8_t* bytes, size_t size, off_t offset) {
  while (size) {
    ssize_t n = ::pwrite(fd, bytes, size, offset);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin.
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

}  // namespace

bool WavWriter::open(const std::string& path, int sampleRate, std::string* error) {
  // Drops any temporary file left by an earlier open that was never finished.
  abort();
  path_ = path;
  sampleRate_ = sampleRate;
  frames_ = 0;
  written_ = headerBytes;  // the header is written last, once the sizes are known
  failure_.clear();
  buffer_.clear();
  buffer_.reserve(bufferBytes);
  return file_.begin(path, error);
}

void WavWriter::failWith(const std::string& reason) {
  if (failure_.empty()) failure_ = path_ + ": " + reason;
}

void WavWriter::flushBuffer() {
  if (buffer_.empty() || !failure_.empty()) return;
  if (!writeAllAt(file_.fd(), buffer_.data(), buffer_.size(), static_cast<off_t>(written_))) {
    // When no error code was set, EIO is given as the reason.
    failWith(std::strerror(errno ? errno : EIO));
  }
  written_ += buffer_.size();
  buffer_.clear();
}

void WavWriter::append(const int16_t* stereo, size_t frames) {
  if (file_.fd() < 0 || !failure_.empty()) return;
  // Written as a subtraction so the sum cannot overflow; frames_ never exceeds maxFrames.
  if (frames > maxFrames - frames_) {
    failWith("too long for a WAV file");
    return;
  }
  frames_ += frames;
  size_t samples = 2 * frames;
  while (samples) {
    // step counts samples: at most what the buffer's free bytes hold at two bytes each, so 4 free
    // bytes take 2 samples.
    size_t step = std::min(samples, (bufferBytes - buffer_.size()) / 2);
    size_t at = buffer_.size();
    buffer_.resize(at + 2 * step);
    uint8_t* out = buffer_.data() + at;
    for (size_t i = 0; i < step; ++i) putLe(out + 2 * i, static_cast<uint16_t>(stereo[i]), 2);
    stereo += step;
    samples -= step;
    if (buffer_.size() == bufferBytes) flushBuffer();
  }
}

bool WavWriter::finish(std::string* error) {
  if (file_.fd() < 0) {
    if (error) *error = path_ + ": not open";
    return false;
  }
  flushBuffer();
  // Fits in 32 bits because append caps frames_ at maxFrames.
  uint32_t dataBytes = static_cast<uint32_t>(frames_ * 4);
  uint8_t header[headerBytes];
  std::memcpy(header, "RIFF", 4);
  putLe(header + 4, dataBytes + 36, 4);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  putLe(header + 16, 16, 4);                                    // fmt chunk size
  putLe(header + 20, 1, 2);                                     // PCM
  putLe(header + 22, 2, 2);                                     // channels
  putLe(header + 24, static_cast<uint32_t>(sampleRate_), 4);    // frames per second
  putLe(header + 28, static_cast<uint32_t>(sampleRate_) * 4, 4);  // bytes per second
  putLe(header + 32, 4, 2);                                     // bytes per frame
  putLe(header + 34, 16, 2);                                    // bits per sample
  std::memcpy(header + 36, "data", 4);
  putLe(header + 40, dataBytes, 4);
  // The header goes to offset 0, into the space open reserved, and is skipped once anything has
  // failed.
  if (failure_.empty() && !writeAllAt(file_.fd(), header, headerBytes, 0))
    failWith(std::strerror(errno));
  std::string reason;
  if (failure_.empty() && !file_.commit(&reason)) failure_ = reason;
  // The first recorded reason is the one reported.
  if (!failure_.empty()) {
    if (error) *error = failure_;
    abort();
    return false;
  }
  buffer_.clear();
  return true;
}

void WavWriter::abort() {
  file_.abandon();
  buffer_.clear();
}

}  // namespace duzidu
