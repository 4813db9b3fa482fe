// The external player with a real program: TiMidity++ renders the temporary file into a WAV.
// It exits 0 even for a file it cannot read, so the render is judged by the WAV itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "model/timing.h"
#include "playback/externalPlayer.h"
#include "playback/externalPlayerFixture.h"
#include "playback/transport.h"

namespace duzidu {
namespace {

using test::addEvent;

std::string findInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

struct Wav {
  bool valid = false;
  uint32_t rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
  double seconds() const {
    return valid && rate && channels ? double(samples.size()) / channels / rate : 0;
  }
  // Largest |sample| within [from, to) seconds.
  int peak(double from, double to) const {
    size_t first = size_t(from * rate) * channels, last = size_t(to * rate) * channels;
    int peak = 0;
    for (size_t i = first; i < last && i < samples.size(); ++i)
      peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
  }
};

uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[at + i];
  return v;
}

Wav readWav(const std::string& path) {
  Wav wav;
  if (!std::filesystem::exists(path)) return wav;
  std::vector<uint8_t> b = test::readFile(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(&b[8], "WAVE", 4))
    return wav;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = le(b, at + 4, 4);
    size_t body = at + 8, end = std::min(b.size(), body + size);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16) {
      wav.channels = le(b, body + 2, 2);
      wav.rate = le(b, body + 4, 4);
      wav.bits = le(b, body + 14, 2);
      haveFormat = le(b, body, 2) == 1 && wav.bits == 16;
    } else if (std::memcmp(&b[at], "data", 4) == 0 && haveFormat) {
      for (size_t i = body; i + 1 < end; i += 2) wav.samples.push_back(int16_t(le(b, i, 2)));
      wav.valid = true;
      break;
    }
    at = body + size + (size & 1);
  }
  return wav;
}

class Timidity : public test::ExternalPlayerFixture {};

TEST_F(Timidity, RendersTheSongFromBar5) {
  const std::string timidity = findInPath("timidity");
  if (timidity.empty())
    GTEST_SKIP() << "timidity is not installed: the real-player test is skipped";

  // Two bars at 120 bpm, then 60 bpm from bar 3; a note on every beat of bars 1 to 6, a program
  // and the volume before bar 5. From bar 5 on it lasts two bars at 60 bpm: 8 s. A player that
  // got the notes before bar 5 would last 20 s; one that missed the tempo change, 4 s.
  const uint32_t bar = 4 * 96, start = 4 * bar, end = 6 * bar;
  addEvent(currentSong, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(currentSong, 2 * bar, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
  addEvent(currentSong, 0, 1, 0xC0, {0});
  addEvent(currentSong, 0, 1, 0xB0, {7, 120});
  for (uint32_t tick = 0; tick < end; tick += 96) {
    addEvent(currentSong, tick, 1, 0x90, {60, 110});
    addEvent(currentSong, tick + 90, 1, 0x80, {60, 0});
  }
  test::readySong(currentSong);
  const double songSeconds =
      (currentSong.lastEvent->timeMs - tickToMs(currentSong, start)) / 1000.0;

  const std::string wavPath = dir.path("out.wav");
  extPlayerName = timidity;
  extPlayerParms = "-Ow -o '" + wavPath + "'";
  ASSERT_TRUE(startExternalPlayer(start));
  playing = true;
  ASSERT_TRUE(test::waitFor(
      [] {
        followExternalPlayer();
        return !playing;
      },
      std::chrono::seconds(120)));
  EXPECT_TRUE(endReached);

  Wav wav = readWav(wavPath);
  ASSERT_TRUE(wav.valid) << "no 16-bit PCM WAV at " << wavPath;
  // TiMidity++ adds about 2 s to 3 s of tail after the last note.
  EXPECT_GE(wav.seconds(), songSeconds - 1.0);
  EXPECT_LE(wav.seconds(), songSeconds + 1.0 + 3.5);
  // Sound from the first beat on (bar 5 is the file's start), and not silence anywhere it plays.
  EXPECT_GT(wav.peak(0, 0.5), 1000) << "silent start: without instruments (fluid-soundfont-gm)?";
  EXPECT_GT(wav.peak(songSeconds - 1.0, songSeconds), 1000);
}

}  // namespace
}  // namespace duzidu
