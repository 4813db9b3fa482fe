/*
 * Parses RIFF/WAVE bytes into 16-bit samples and derives loudness measures from them. readWav
 * walks the chunks in order, taking the format from a fmt chunk and the samples from the first
 * usable data chunk after it. envelope and onsets both measure a frame as |left|+|right| through
 * level.
 */
#include "support/wavFile.h"

#include <cstdlib>
#include <cstring>

#include "support/cliRunner.h"

namespace duzidu::test {

namespace {

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  // Little-endian: bytes are folded from the highest address down, so bytes 0x34 0x12 give 0x1234.
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

int level(const Wav& wav, size_t frame) {
  // Reads samples 2f and 2f+1, which treats the data as two interleaved channels.
  return std::abs(wav.samples[2 * frame]) + std::abs(wav.samples[2 * frame + 1]);
}

}  // namespace

bool readWav(const std::string& path, Wav& wav) {
  std::vector<uint8_t> b = readFile(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
    return false;
  }
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le(b, at + 4, 4);
    size_t body = at + 8;
    // The check is written as a subtraction so that a huge declared size cannot wrap the bound. A
    // chunk running past the file fails the read.
    if (size > b.size() - body) return false;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      // Only format tag 1, PCM, is accepted.
      if (le(b, body, 2) != 1) return false;
      wav.channels = static_cast<int>(le(b, body + 2, 2));
      wav.rate = static_cast<int>(le(b, body + 4, 4));
      wav.bits = static_cast<int>(le(b, body + 14, 2));
      haveFormat = true;
    } else if (std::memcmp(b.data() + at, "data", 4) == 0 && haveFormat && wav.bits == 16) {
      wav.samples.resize(size / 2);
      for (size_t i = 0; i < wav.samples.size(); ++i) {
        wav.samples[i] = static_cast<int16_t>(le(b, body + 2 * i, 2));
      }
      return true;
    }
    // Chunks are padded to an even length, so a size of 7 advances 8 bytes past the body.
    at = body + size + (size & 1);
  }
  return false;
}

std::vector<int> envelope(const Wav& wav, size_t window) {
  std::vector<int> out;
  // The last window may be shorter: 10 frames with a window of 4 give three peaks, over 4, 4 and 2
  // frames.
  for (size_t start = 0; start < wav.frames(); start += window) {
    int peak = 0;
    for (size_t f = start; f < std::min(wav.frames(), start + window); ++f) {
      peak = std::max(peak, level(wav, f));
    }
    out.push_back(peak);
  }
  return out;
}

std::vector<size_t> onsets(const Wav& wav, int quiet, int loud, size_t rise) {
  std::vector<size_t> found;
  size_t frames = wav.frames();
  size_t f = 0;
  while (f < frames) {
    if (level(wav, f) <= quiet) {
      ++f;
      continue;
    }
    size_t start = f;
    size_t end = std::min(frames, start + rise);
    bool isLoud = false;
    // A sound counts only if it reaches loud within rise frames of its first non-quiet frame.
    for (size_t g = start; g < end && !isLoud; ++g) isLoud = level(wav, g) >= loud;
    if (isLoud) found.push_back(start);
    // Skip the rest of this sound: on until the level has stayed quiet for a while.
    size_t quietRun = 0;
    // The scan restarts from start, so f stops just after rise consecutive quiet frames, and the
    // search resumes there.
    for (f = start; f < frames && quietRun < rise; ++f) quietRun = level(wav, f) <= quiet ? quietRun + 1 : 0;
  }
  return found;
}

}  // namespace duzidu::test
