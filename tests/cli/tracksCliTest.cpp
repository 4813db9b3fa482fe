// The tool's track listing and the track operations of `edit`, end to end.
#include <gtest/gtest.h>

#include "model/smfFile.h"
#include "model/song.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;
using Lines = std::vector<std::string>;


// Track 0: tempo. Track 1: port 1, "Piano", program 1, volume 100, notes C 6, E 6, G 6 one bar
// apart. Track 2: the same rhythm a fifth higher on channel 2, then a pan controller (after
// its first note, so not shown). Track 3:
// "Bas" and a note in the third bar.
std::vector<uint8_t> songFile() {
  return ByteBuilder()
      .header(1, 4, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(ev({0x00, 0xFF, 0x21, 0x01, 0x00, 0x00, 0xFF, 0x03, 0x05, 'P', 'i', 'a', 'n', 'o',
                 0x00, 0xC0, 0x00, 0x00, 0xB0, 0x07, 0x64, 0x00, 0x90, 0x3C, 0x64, 0x83, 0x00,
                 0x90, 0x40, 0x64, 0x83, 0x00, 0x90, 0x43, 0x64}))
      .track(ev({0x00, 0x91, 0x43, 0x64, 0x83, 0x00, 0x91, 0x47, 0x64, 0x83, 0x00, 0x91, 0x4A,
                 0x64, 0x00, 0xB1, 0x0A, 0x14}))
      .track(ev({0x00, 0xFF, 0x03, 0x03, 'B', 'a', 's', 0x86, 0x20, 0x92, 0x28, 0x5A}));
}

// The result of an edit, read back: "track tick status meta data..." per event.
Lines eventsOf(const std::string& path) {
  Song song;
  std::string reason;
  EXPECT_TRUE(loadSongFile(path, song, &reason)) << reason;
  Lines lines = test::describeEvents(song);
  // End of Track events are the writer's business, not the edit's.
  std::erase_if(lines, [](const std::string& l) { return l.find(" FF 2F") != std::string::npos; });
  return lines;
}

class TracksCli : public ::testing::Test {
 protected:
  TracksCli() { test::writeFile(in, songFile()); }
  test::CliResult edit(std::vector<std::string> operations) {
    std::vector<std::string> args = {"edit", in, "-o", out};
    args.insert(args.end(), operations.begin(), operations.end());
    return runCli(args);
  }
  test::TempDir dir;
  std::string in = dir.path("in.mid");
  std::string out = dir.path("out.mid");
};

TEST_F(TracksCli, ListsTheColumnsAndOneLetterPerBar) {
  test::CliResult r = runCli({"tracks", in});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "  No   \u221A         Name        Port  Ch              Patch               "
            "Vol  Pan  Pitch\n"
            "    0  \u221A                     -     -   -   -                           "
            "-    -    -     O\n"
            "    1  \u221A Piano                  1   1   1  -  Acoustic Grand Piano    "
            "100   -    C 6   CNN\n"
            "    2  \u221A                     -      2  -   -                           "
            "-    -    G 6   NNC\n"
            "    3  \u221A Bas                 -      3  -   -                           "
            "-    -    E 4   "
            "O-N\n");
}

TEST_F(TracksCli, FindClonesPrintsTheSelectedTracks) {
  test::CliResult r = edit({"find-clones", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1 2\n");
  r = edit({"find-clones", "3"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "\n");
}

TEST_F(TracksCli, CloneSplitMergeInsertAndDelete) {
  test::CliResult r = edit({"clone", "3", "5", "delete-track", "0", "insert-track", "0"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(eventsOf(out),
            (Lines{"1 0 FF 21 00", "1 0 FF 03 50 69 61 6E 6F", "1 0 C0 00 00", "1 0 B0 00 07 64",
                   "1 0 90 00 3C 64", "2 0 91 00 43 64", "3 0 FF 03 42 61 73",
                   "5 0 FF 03 42 61 73", "1 384 90 00 40 64", "2 384 91 00 47 64",
                   "1 768 90 00 43 64", "2 768 91 00 4A 64", "2 768 B1 00 0A 14",
                   "3 800 92 00 28 5A", "5 800 92 00 28 5A"}));

  r = edit({"merge", "1,2", "split", "1"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(eventsOf(out),
            (Lines{"0 0 FF 51 07 A1 20", "1 0 FF 21 00", "1 0 FF 03 50 69 61 6E 6F",
                   "1 0 C0 00 00", "1 0 B0 00 07 64", "1 0 90 00 3C 64", "2 0 FF 21 00",
                   "2 0 FF 03 50 69 61 6E 6F", "2 0 91 00 43 64", "3 0 FF 03 42 61 73",
                   "1 384 90 00 40 64", "2 384 91 00 47 64", "1 768 90 00 43 64",
                   "2 768 91 00 4A 64", "2 768 B1 00 0A 14", "3 800 92 00 28 5A"}));
}

TEST_F(TracksCli, TrackParamsTakeValuesAsTheDialogShowsThem) {
  test::CliResult r = edit({"track-params", "3", "--port", "2", "--channel", "10", "--bank", "0",
                            "--patch", "33", "--volume", "90", "--pan", "-", "--name", "Bass",
                            "sort", "pitch", "--descending"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = runCli({"tracks", out});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "  No   \u221A         Name        Port  Ch              Patch               "
            "Vol  Pan  Pitch\n"
            "    0  \u221A                     -     -   -   -                           "
            "-    -    -     O\n"
            "    1  \u221A Bass                   2  10  33   0 Acoustic Bass           "
            " 90   -    E 4   O-C\n"
            "    2  \u221A Piano                  1   1   1  -  Acoustic Grand Piano    "
            "100   -    C 6   CNN\n"
            "    3  \u221A                     -      2  -   -                           "
            "-    -    G 6   "
            "NNC\n");
}

// --volume abc deleted the Volume event; --channel 17 became 16; --port -1 was ignored.
TEST_F(TracksCli, TrackParamsRefuseValuesOutsideTheirFieldNamingIt) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
      {{"--volume", "abc"}, "Volume must be a whole number from 0 to 127, or - for none."},
      {{"--volume", "-1"}, "Volume must be a whole number from 0 to 127, or - for none."},
      {{"--volume", "99999"}, "Volume must be a whole number from 0 to 127, or - for none."},
      {{"--channel", "17"}, "Channel must be a whole number from 1 to 16, or - for none."},
      {{"--channel", "abc"}, "Channel must be a whole number from 1 to 16, or - for none."},
      {{"--port", "257"}, "Port must be a whole number from 1 to 256, or - for none."},
      {{"--port", "-1"}, "Port must be a whole number from 1 to 256, or - for none."},
  };
  for (const auto& [options, message] : bad) {
    std::vector<std::string> words = {"track-params", "1"};
    words.insert(words.end(), options.begin(), options.end());
    test::CliResult r = edit(words);
    EXPECT_EQ(r.exitCode, 1) << options[0] << " " << options[1];
    EXPECT_EQ(r.err, "edit: track-params: " + message + "\n");
    EXPECT_FALSE(std::filesystem::exists(out)) << options[0];
  }
}

TEST_F(TracksCli, WrongWordsAndRefusalsWriteNothing) {
  const std::vector<std::vector<std::string>> bad = {
      {"clone", "1", "1"},
      {"clone", "1", "32767"},
      {"clone", "9", "5"},
      {"clone", "1", "-1"},
      {"sort", "Colour"},
      {"merge", "1"},
      {"merge", "1,x"},
      {"split", "4"},
      {"delete-track", "4"},
      {"insert-track", "-1"},
      {"track-params", "1", "--patch", "0"},
      {"track-params", "1", "--bank", "128"},
  };
  for (const auto& words : bad) {
    test::CliResult r = edit(words);
    EXPECT_EQ(r.exitCode, 1) << words[0] << " " << words[1];
    EXPECT_NE(r.err, "") << words[0];
    EXPECT_FALSE(std::filesystem::exists(out)) << words[0];
  }
  test::CliResult r = runCli({"tracks"});
  EXPECT_EQ(r.exitCode, 2);
}

}  // namespace
}  // namespace duzidu
