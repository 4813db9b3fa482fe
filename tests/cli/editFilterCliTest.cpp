// duzidu-cli edit --only and --channels: the range operations touch only the events the filter
// passes, checked by the events of the file written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/smfFile.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;

// Division 96: a tempo on track 0. Track 1, channel 1: notes 60 (tick 0) and 64 (192), volume
// 100 (0) and 90 (96), pan 30 (192). Track 2: drums on channel 10 (36 at 0, 38 at 192), a note 62
// on channel 2 (96) with a volume of 80 there.
std::vector<uint8_t> songFile() {
  return ByteBuilder()
      .header(1, 3, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(ev({0x00, 0xB0, 7, 100, 0x00, 0x90, 60, 100, 0x30, 0x80, 60, 0,
                 0x30, 0xB0, 7, 90, 0x60, 0xB0, 10, 30, 0x00, 0x90, 64, 100,
                 0x30, 0x80, 64, 0}))
      .track(ev({0x00, 0x99, 36, 100, 0x18, 0x89, 36, 0, 0x48, 0x91, 62, 100,
                 0x00, 0xB1, 7, 80, 0x30, 0x81, 62, 0, 0x30, 0x99, 38, 100,
                 0x18, 0x89, 38, 0}));
}

class EditFilterCli : public ::testing::Test {
 protected:
  EditFilterCli() { test::writeFile(dir.path("in.mid"), songFile()); }

  test::CliResult edit(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    args.insert(args.end(), words.begin(), words.end());
    return runCli(args);
  }

  // The events of a file, "track tick status meta data..." each.
  std::vector<std::string> events(const std::string& name) {
    Song song;
    std::string reason;
    EXPECT_TRUE(loadSongFile(dir.path(name), song, &reason)) << reason;
    return test::describeEvents(song);
  }

  test::TempDir dir;
};

TEST_F(EditFilterCli, OperationsTouchOnlyThePassingEvents) {
  // What each edit takes out of the song's events and puts in, "track tick status meta data".
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> removed;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"transpose without the drums",
       {"--channels", "1-9,11-16", "transpose", "12"},
       {"1 0 90 00 3C 64", "1 48 80 00 3C 00", "2 96 91 00 3E 64", "2 144 81 00 3E 00",
        "1 192 90 00 40 64", "1 240 80 00 40 00"},
       {"1 0 90 00 48 64", "1 48 80 00 48 00", "2 96 91 00 4A 64", "2 144 81 00 4A 00",
        "1 192 90 00 4C 64", "1 240 80 00 4C 00"}},
      // The volume changes after the range move up; the pan and the notes keep their time.
      {"delete only controller 7",
       {"--from", "t0", "--thru", "t96", "--only", "controllers:7", "delete"},
       {"1 0 B0 00 07 64", "1 96 B0 00 07 5A", "2 96 B1 00 07 50"},
       {"1 0 B0 00 07 5A", "2 0 B1 00 07 50"}},
      {"clear the notes of channel 2",
       {"--only", "notes", "--channels", "2", "clear"},
       {"2 96 91 00 3E 64", "2 144 81 00 3E 00"},
       {}},
      {"copy only channel 2",
       {"--channels", "2", "--at", "t384", "copy", "paste"},
       {},
       {"2 384 91 00 3E 64", "2 384 B1 00 07 50", "2 432 81 00 3E 00"}},
      {"velocity of the drums only",
       {"--only", "notes", "--channels", "10", "velocity", "50", "50", "--absolute"},
       {"2 0 99 00 24 64", "2 192 99 00 26 64"},
       {"2 0 99 00 24 32", "2 192 99 00 26 32"}},
      {"a filter that passes nothing in the range changes nothing",
       {"--from", "t0", "--thru", "t96", "--only", "pitchbend,texts", "delete"},
       {},
       {}},
  };
  const std::vector<std::string> original = events("in.mid");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CliResult r = edit(c.words);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::multiset<std::string> expected(original.begin(), original.end());
    for (const std::string& gone : c.removed) {
      ASSERT_TRUE(expected.count(gone)) << gone;
      expected.erase(expected.find(gone));
    }
    expected.insert(c.added.begin(), c.added.end());
    const std::vector<std::string> written = events("out.mid");
    EXPECT_EQ(std::multiset<std::string>(written.begin(), written.end()), expected);
  }

  // Slide moves every event, whatever the filter.
  ASSERT_EQ(edit({"--from", "t0", "--thru", "t48", "slide"}).exitCode, 0);
  const std::vector<std::string> slid = events("out.mid");
  ASSERT_EQ(edit({"--only", "notes", "--channels", "1", "--from", "t0", "--thru", "t48", "slide"})
                .exitCode, 0);
  EXPECT_EQ(events("out.mid"), slid);
  EXPECT_NE(slid, original);
}

TEST_F(EditFilterCli, WrongKindsAndChannelsAreCommandLineErrors) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--only", "drums", "delete"}, "--only: not a kind of event: \"drums\""},
      {{"--only", "controllers:300", "delete"}, "--only: a controller is a number 0-127"},
      {{"--channels", "0", "delete"}, "--channels: a channel is a number 1-16"},
      {{"--channels", "1-9,,11", "transpose", "1"}, "--channels: a channel"},
      {{"--only"}, "--only needs a value"},
  };
  for (const auto& [words, message] : cases) {
    test::CliResult r = edit(words);
    EXPECT_EQ(r.exitCode, 2) << message;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid")));
  }
  test::CliResult help = runCli({"edit", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* word : {"[--only KINDS] [--channels LIST]", "pitchbend", "othermeta",
                           "controllers:N", "1-9,11-16"})
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace duzidu
