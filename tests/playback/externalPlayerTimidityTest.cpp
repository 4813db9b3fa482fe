// The external player with a real program: TiMidity++ renders the temporary file into a WAV.
// It exits 0 even for a file it cannot read, so the render is judged by the WAV itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "model/timing.h"
#include "playback/externalPlayer.h"
#include "playback/externalPlayerFixture.h"
#include "playback/player.h"
#include "support/wavFile.h"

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

// Largest |sample| within [from, to) seconds.
int peak(const test::Wav& wav, double from, double to) {
  const size_t first = size_t(from * wav.rate) * wav.channels;
  const size_t last = std::min(wav.samples.size(), size_t(to * wav.rate) * wav.channels);
  int peak = 0;
  for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(int(wav.samples[i])));
  return peak;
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
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 2 * bar, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
  addEvent(doc.song, 0, 1, 0xC0, {0});
  addEvent(doc.song, 0, 1, 0xB0, {7, 120});
  for (uint32_t tick = 0; tick < end; tick += 96) {
    addEvent(doc.song, tick, 1, 0x90, {60, 110});
    addEvent(doc.song, tick + 90, 1, 0x80, {60, 0});
  }
  test::readySong(doc.song);
  const double songSeconds =
      (doc.song.lastEvent->timeMs - tickToMs(doc.song, start)) / 1000.0;

  const std::string wavPath = dir.path("out.wav");
  external.extPlayerName = timidity;
  external.extPlayerParms = "-Ow -o '" + wavPath + "'";
  ASSERT_TRUE(startExternal(start));
  player.playing = true;
  ASSERT_TRUE(test::waitFor(
      [&] {
        player.followExternalPlayer(doc.song);
        return !player.playing;
      },
      std::chrono::seconds(120)));
  EXPECT_TRUE(player.endReached);

  test::Wav wav;
  ASSERT_TRUE(test::readWav(wavPath, wav)) << "no 16-bit PCM WAV at " << wavPath;
  const double seconds = double(wav.frames()) / wav.rate;
  // TiMidity++ adds about 2 s to 3 s of tail after the last note.
  EXPECT_GE(seconds, songSeconds - 1.0);
  EXPECT_LE(seconds, songSeconds + 1.0 + 3.5);
  // Sound from the first beat on (bar 5 is the file's start), and not silence anywhere it plays.
  EXPECT_GT(peak(wav, 0, 0.5), 1000) << "silent start: without instruments (fluid-soundfont-gm)?";
  EXPECT_GT(peak(wav, songSeconds - 1.0, songSeconds), 1000);
}

}  // namespace
}  // namespace duzidu
