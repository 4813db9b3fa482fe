// Reads back the 16-bit stereo WAV files the program writes, and finds where sound starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzidu::test {

struct Wav {
  int rate = 0;
  int channels = 0;
  int bits = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// false when the file is not a PCM WAV with a fmt and a data chunk.
bool readWav(const std::string& path, Wav& wav);

// Peak of |left|+|right| over each window of `window` frames.
std::vector<int> envelope(const Wav& wav, size_t window);

// Frames where the level rises from below `quiet` to at least `loud` within `rise` frames,
// at the first frame of the rise that exceeds `quiet`: note onsets in an otherwise quiet signal.
std::vector<size_t> onsets(const Wav& wav, int quiet, int loud, size_t rise);

}  // namespace duzidu::test
