// duzidu-cli edit --only and --channels: the range operations touch only the events the filter
// passes, checked by the events of the file written.
#include <gtest/gtest.h>

#include <string>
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
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"transpose without the drums", {"--channels", "1-9,11-16", "transpose", "12"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CliResult r = edit(c.words);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(events("out.mid"), c.events);
  }
}

}  // namespace
}  // namespace duzidu
