// duzidu-cli render: a song into a WAV file through the built-in synthesizer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "playback/builtinSynth.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/wavFile.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;

const std::string cli = DUZIDU_CLI_PATH;

// 120 beats a minute, 96 ticks a beat: a piano note on track 1 at 0.5 s, lasting 0.25 s; the
// song ends at 1 s.
std::vector<uint8_t> oneNoteFile() {
  return ByteBuilder()
      .header(1, 2, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(ev({0x60, 0x90, 0x3C, 0x70, 0x30, 0x80, 0x3C, 0x40, 0x30, 0xB0, 0x07, 0x64}));
}

int peak(const test::Wav& wav) {
  int top = 0;
  for (int16_t s : wav.samples) top = std::max(top, std::abs(static_cast<int>(s)));
  return top;
}

class CliRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    test::writeFile(dir.path("a.mid"), oneNoteFile());
  }
  test::TempDir dir;
};

TEST_F(CliRender, WritesTheSongAndTwoSecondsOfRelease) {
  test::CliResult r = runCli(cli, {"render", dir.path("a.mid"), dir.path("a.wav"), "--rate", "22050"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  test::Wav wav;
  ASSERT_TRUE(test::readWav(dir.path("a.wav"), wav));
  EXPECT_EQ(wav.rate, 22050);
  EXPECT_EQ(wav.frames(), 3u * 22050);
  EXPECT_GT(peak(wav), 300);
  std::vector<size_t> found = test::onsets(wav, 10, 300, 220);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_NEAR(static_cast<double>(found[0]) / 22050, 0.5, 0.002);

  // From the note's end on, and with its track muted: no note sounds.
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{"--from", "t150"}, std::vector<std::string>{"--mute", "1"}}) {
    std::vector<std::string> args = {"render", dir.path("a.mid"), dir.path("b.wav")};
    args.insert(args.end(), extra.begin(), extra.end());
    r = runCli(cli, args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    test::Wav quiet;
    ASSERT_TRUE(test::readWav(dir.path("b.wav"), quiet));
    EXPECT_LT(peak(quiet), 40) << extra[0];
  }
}

TEST_F(CliRender, MetronomeClicksOnTheBeatsIntoTheAudioNotTheSong) {
  // The note's track muted: only the clicks sound, on the song's two beats.
  test::CliResult r = runCli(cli, {"render", dir.path("a.mid"), dir.path("a.wav"), "--rate",
                                   "22050", "--metronome", "--mute", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  test::Wav wav;
  ASSERT_TRUE(test::readWav(dir.path("a.wav"), wav));
  EXPECT_EQ(wav.frames(), 3u * 22050);
  std::vector<size_t> found = test::onsets(wav, 10, 300, 220);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NEAR(static_cast<double>(found[0]) / 22050, 0.0, 0.005);
  EXPECT_NEAR(static_cast<double>(found[1]) / 22050, 0.5, 0.005);
}

TEST_F(CliRender, RefusalsLeaveTheOutputAlone) {
  test::writeFile(dir.path("fake.sf2"), {'n', 'o'});
  std::string in = dir.path("a.mid"), out = dir.path("out.wav");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"render", in}, 2, "OUT.wav is missing"},
      {{"render", in, out, "--rate", "7999"}, 2, "--rate: not a rate from 8000 to 96000"},
      {{"render", in, out, "--rate", "44k"}, 2, "--rate: not a rate"},
      {{"render", in, out, "--mute", "2"}, 2, "--mute: not a track of the song: \"2\""},
      {{"render", in, out, "--mute", "0,,1"}, 2, "--mute: not a track of the song: \"\""},
      {{"render", in, out, "--from", "1:x"}, 2, "--from: not a position"},
      {{"render", in, out, "--loud"}, 2, "unknown option --loud"},
      // Past the last event, or with every track muted, rendering wrote 2 s of silence.
      {{"render", in, out, "--from", "t193"},
       1,
       "render: nothing to render: --from lies after the song's last event, at 1:03:0000 (tick "
       "192)\n"},
      {{"render", in, out, "--mute", "0,1"}, 1, "render: nothing to render: every track is muted\n"},
      {{"render", in, out, "--soundfont", dir.path("fake.sf2")}, 1, "fake.sf2: not a sound font"},
      {{"render", dir.path("none.mid"), out}, 1, "Failed to load file."},
      {{"render", in, dir.path("no/folder/out.wav")}, 1, "Failed to save file."},
  };
  test::writeFile(out, {'o', 'l', 'd'});
  for (const Case& c : cases) {
    test::CliResult r = runCli(cli, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(out), (std::vector<uint8_t>{'o', 'l', 'd'})) << c.message;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 3);
}

// render wrote a song that had lost events without a word, where copy names what the reader found.
TEST_F(CliRender, TellsWhatTheReaderFound) {
  // The second track's chunk claims more bytes than the file holds.
  test::writeFile(dir.path("a.mid"), ByteBuilder()
                                         .header(1, 2, 96)
                                         .track(ev({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}))
                                         .text("MTrk")
                                         .u32(100)
                                         .bytes({0x00, 0x90, 62, 100}));
  test::CliResult copied = runCli(cli, {"copy", dir.path("a.mid"), dir.path("b.mid")});
  ASSERT_NE(copied.err, "");
  test::CliResult r = runCli(cli, {"render", dir.path("a.mid"), dir.path("a.wav")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, copied.err);
}

// Listed as a port where an audio output opens, else named on stderr with the reason.
TEST(CliPorts, NameTheBuiltInSynthesizer) {
  test::CliResult r = runCli(cli, {"ports"});
  EXPECT_EQ(r.exitCode, 0);
  bool listed = r.out.find(std::string(" ") + builtinSynthName + "\n") != std::string::npos;
  bool explained = r.err.find(std::string(builtinSynthName) + ": ") != std::string::npos;
  EXPECT_NE(listed, explained) << r.out << r.err;
}

}  // namespace
}  // namespace duzidu
