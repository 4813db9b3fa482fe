// The tool facing hostile paths, write errors, edits that empty the song, ranges that are not
// ranges, and files it can only partly read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/byteBuilder.h"
#include "support/cliRunner.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;

// Two tracks; notes at ticks 0, 96, 192 and 288 (bar 1, 96 ticks a beat).
std::vector<uint8_t> songFile() {
  return ByteBuilder()
      .header(1, 2, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(
          ev({0x00, 0x90, 60, 100, 0x60, 0x90, 62, 100, 0x60, 0x90, 64, 100, 0x60, 0x90, 65, 100}));
}

class CliFaults : public ::testing::Test {
 protected:
  CliFaults() { test::writeFile(in, songFile()); }
  test::CliResult edit(const std::vector<std::string>& words) {
    std::vector<std::string> args = {"edit", in, "-o", out};
    args.insert(args.end(), words.begin(), words.end());
    return runCli(args);
  }
  // The TICK column of dump's lines.
  std::vector<std::string> ticks(const std::string& path) {
    test::CliResult r = runCli({"dump", path});
    std::vector<std::string> result;
    size_t start = 0;
    while (start < r.out.size()) {
      size_t first = r.out.find(' ', start) + 1;
      result.push_back(r.out.substr(first, r.out.find(' ', first) - first));
      start = r.out.find('\n', start) + 1;
    }
    return result;
  }

  test::TempDir dir;
  std::string in = dir.path("in.mid");
  std::string out = dir.path("out.mid");
};

// Fault: reading a FIFO hung forever; every command that reads a file refuses it at once.
TEST_F(CliFaults, FifoIsRefused) {
  std::string fifo = dir.path("f");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Holding the FIFO open keeps a tool that still waited for a writer from hanging the test.
  int holder = ::open(fifo.c_str(), O_RDWR);
  const std::vector<std::vector<std::string>> commands = {
      {"info", fifo},
      {"list", fifo},
      {"dump", fifo},
      {"copy", fifo, out},
      {"edit", in, "-o", out, "paste-from", fifo}};
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    test::CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Failed to load file. " + fifo + ": not a regular file"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  ::close(holder);
}

// Fault: a write error on standard output (a full disk, /dev/full) went unseen, with exit 0.
// Fault: `chmod 444 keep.mid; duzidu-cli copy in.mid keep.mid` exited 0 and replaced the file.
TEST_F(CliFaults, AReadOnlyFileIsNotReplaced) {
  std::string keep = dir.path("keep.mid");
  test::writeFile(keep, {1, 2, 3});
  ASSERT_EQ(::chmod(keep.c_str(), 0444), 0);
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"copy", in, keep}, {"demo", keep}, {"edit", in, "-o", keep, "division", "192"}}) {
    test::CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1) << args[0];
    EXPECT_EQ(r.err, "Failed to save file. " + keep + " is read-only\n") << args[0];
  }
  EXPECT_EQ(test::readFile(keep), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 2);
}

// As an ordinary user (not the superuser, whom the system lets write anything): another user's
// file is read-only to them, and another user's folder is named in the message.
TEST_F(CliFaults, AnOrdinaryUserMayNotReplaceOthersFilesOrWriteInTheirFolders) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
  auto asNobody = [](const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                    test::cliPath};
    all.insert(all.end(), args.begin(), args.end());
    return runCli("/usr/bin/setpriv", all);
  };
  ASSERT_EQ(::chmod(dir.dir().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(in.c_str(), 0644), 0);
  test::CliResult probe = asNobody({"info", in});
  if (probe.exitCode != 0) GTEST_SKIP() << "the tool cannot run as nobody here: " << probe.err;

  std::string keep = dir.path("keep.mid");
  test::writeFile(keep, {1, 2, 3});
  ASSERT_EQ(::chmod(keep.c_str(), 0644), 0);
  test::CliResult r = asNobody({"copy", in, keep});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Failed to save file. " + keep + " is read-only\n");
  EXPECT_EQ(test::readFile(keep), (std::vector<uint8_t>{1, 2, 3}));

  r = asNobody({"copy", in, dir.path("new.mid")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "Failed to save file. no permission to write in the folder " +
                       dir.dir().string() + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path("new.mid")));
}

TEST_F(CliFaults, WriteErrorsOnStandardOutputFail) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const char* command : {"info", "list", "dump", "tracks"}) {
    SCOPED_TRACE(command);
    test::CliResult r = runCli(test::cliPath, {command, in}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "duzidu-cli: write error: No space left on device\n");
  }
}

// Fault: edits that removed every event wrote a file that could not be loaded again (and in
// place, the song was gone).
TEST_F(CliFaults, EditsThatLeaveNoEventsWriteNothing) {
  std::vector<uint8_t> notesOnly = ByteBuilder().header(0, 1, 96).track(ev({0x00, 0x90, 60, 100}));
  struct Case {
    std::vector<uint8_t> file;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {songFile(), {"delete"}},
      {songFile(), {"clear"}},
      {songFile(), {"delete-track", "1", "delete-track", "0"}},
      {notesOnly, {"transpose", "-127", "--clip"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    test::writeFile(in, c.file);
    std::vector<std::string> args = {"edit", in, "-o", in};  // in place
    args.insert(args.end(), c.words.begin(), c.words.end());
    test::CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("without events"), std::string::npos) << r.err;
    EXPECT_EQ(test::readFile(in), c.file);
  }
  test::writeFile(in, songFile());
  test::CliResult r = edit({"delete"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "edit: the edits leave the song without events: nothing written\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Fault: a reversed or empty range on the command line meant "the whole song", as an empty mark
// does in the editor, so a typo deleted everything.
TEST_F(CliFaults, RangeEndsMustMakeARange) {
  struct Case {
    std::vector<std::string> words;
    int exitCode;
    std::vector<std::string> ticksLeft;
  };
  const Case cases[] = {
      {{"--from", "1:3:0", "--thru", "1:2:0", "delete"}, 2, {}},
      {{"--from", "t96", "--thru", "t96", "delete"}, 2, {}},
      {{"--thru", "t0", "delete"}, 2, {}},
      {{"--from", "t96", "--thru", "t192", "clear"}, 0, {"0", "0", "192", "288"}},
      {{"--from", "1:3:0", "clear"}, 0, {"0", "0", "96"}},      // to the end
      {{"--thru", "1:2:0", "clear"}, 0, {"96", "192", "288"}},  // from the start
      {{"--from", "t5000", "clear"}, 0, {"0", "0", "96", "192", "288"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.words));
    std::filesystem::remove(out);
    test::CliResult r = edit(c.words);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    if (c.exitCode != 0) {
      EXPECT_NE(r.err.find("must lie"), std::string::npos) << r.err;
      EXPECT_FALSE(std::filesystem::exists(out));
    } else {
      EXPECT_EQ(ticks(out), c.ticksLeft);
    }
  }
}

// Fault: copy and edit wrote a song that had lost events without a word.
TEST_F(CliFaults, CopyAndEditTellWhatTheReaderFound) {
  // The second track's chunk claims more bytes than the file holds: it is not read.
  std::vector<uint8_t> cut = ByteBuilder()
                                 .header(1, 2, 96)
                                 .track(ev({0x00, 0x90, 60, 100}))
                                 .text("MTrk")
                                 .u32(100)
                                 .bytes({0x00, 0x90, 62, 100});
  test::writeFile(in, cut);
  test::CliResult r = runCli({"copy", in, out});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "duzidu-cli: warning: " + in + ": BadChunk TrackCountMismatch\n");
  EXPECT_TRUE(std::filesystem::exists(out));
  r = edit({"transpose", "1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("BadChunk"), std::string::npos) << r.err;

  ByteBuilder many;
  many.header(1, 1, 96);
  for (int t = 0; t < 0x8000; ++t) many.track(ev({0x00, 0x90, 60, 100}), false);
  test::writeFile(in, many);
  r = runCli({"copy", in, out});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find(in + ": track chunks beyond 32767 were not read"), std::string::npos)
      << r.err;
}

// Small: info printed "warnings: " with a trailing blank when there were none.
TEST_F(CliFaults, InfoSaysWhenThereAreNoWarnings) {
  test::CliResult r = runCli({"info", in});
  EXPECT_NE(r.out.find("\nwarnings: none\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace duzidu
