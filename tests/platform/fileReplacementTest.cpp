/*
 * Tests FileReplacement, which writes new bytes to a temporary file and puts them under the real
 * name only at commit. replace follows the order the class needs: begin, writeAll to its fd, then
 * commit, stopping at the first failure. Temporaries are tried both unnamed (O_TMPFILE) and named,
 * as set by useUnnamedTemporaries. entries lists a folder so a test can prove that nothing was
 * left behind.
 */
#include "platform/fileReplacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/cliRunner.h"

namespace duzidu {
namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

bool replace(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  FileReplacement file;
  return file.begin(path, error) && writeAll(file.fd(), bytes.data(), bytes.size()) &&
         file.commit(error);
}

// Permission bits only; a failed stat leaves the zeroed struct and gives 0.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  ::stat(path.c_str(), &info);
  return info.st_mode & 07777;
}

class FileReplacementTest : public ::testing::Test {
 protected:
  // Each test ends with unnamed temporaries turned back on, so a test that turned them off leaves
  // no trace for the next one.
  ~FileReplacementTest() override { useUnnamedTemporaries(true); }
  // Whether this file system takes unnamed files at all.
  bool unnamedFilesWork() const {
    // O_TMPFILE makes a file with no name in the folder; a file system without it fails the open.
    int fd = ::open(dir.dir().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }
  test::TempDir dir;
};

TEST_F(FileReplacementTest, NewAndExistingFilesBothWaysKeepTheModeAndLeaveNothingElse) {
  // umask can only be read by setting it, so it is set to 0 and put straight back.
  mode_t mask = ::umask(0);
  ::umask(mask);
  for (bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "named");
    useUnnamedTemporaries(unnamed);
    std::string fresh = dir.path("fresh.mid");
    std::string existing = dir.path("existing.mid");
    test::writeFile(existing, {1, 2, 3});
    ASSERT_EQ(::chmod(existing.c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(replace(fresh, {4, 5}, &error)) << error;
    ASSERT_TRUE(replace(existing, {6}, &error)) << error;
    EXPECT_EQ(test::readFile(fresh), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(test::readFile(existing), (std::vector<uint8_t>{6}));
    // A new file gets 0666 less the umask; an existing one keeps its 0640.
    EXPECT_EQ(modeOf(fresh), 0666 & ~mask);
    EXPECT_EQ(modeOf(existing), 0640u);
    // Only the two targets remain, so no temporary survived either way.
    EXPECT_EQ(entries(dir.dir()), (std::set<std::string>{"fresh.mid", "existing.mid"}));
    // fresh.mid is removed so that the next round creates it anew.
    fs::remove(fresh);
  }
}

// Fault: SIGQUIT, SIGPIPE, SIGUSR1 during a long write, and SIGKILL or the out-of-memory killer
// always, left the temporary file behind.
TEST_F(FileReplacementTest, NoSignalLeavesTheTemporaryFileBehind) {
  // Only an unnamed temporary disappears when its process dies.
  if (!unnamedFilesWork()) GTEST_SKIP() << "this file system has no unnamed files";
  std::string target = dir.path("out.mid");
  test::writeFile(target, {1, 2, 3});
  // For each signal, a child writes 1 MiB into a replacement, reports through the pipe, then waits
  // to be killed in the middle of the save.
  for (int signal : {SIGKILL, SIGQUIT, SIGPIPE, SIGUSR1, SIGINT}) {
    SCOPED_TRACE(signal);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::signal(signal, SIG_DFL);
      FileReplacement file;
      std::vector<uint8_t> half(1 << 20, 0x90);
      bool begun = file.begin(target, nullptr) && writeAll(file.fd(), half.data(), half.size());
      char state = begun ? 'w' : 'f';
      [[maybe_unused]] ssize_t told = ::write(ready[1], &state, 1);
      for (;;) ::pause();  // in the middle of the save when the signal comes
    }
    ::close(ready[1]);
    char state = 0;
    // Blocks until the child is inside the save.
    ASSERT_EQ(::read(ready[0], &state, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(state, 'w');
    EXPECT_EQ(entries(dir.dir()), std::set<std::string>{"out.mid"});  // nothing named meanwhile
    ::kill(child, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must have died of this very signal, not exited.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    // The old bytes are intact because the replacement never reached commit.
    EXPECT_EQ(test::readFile(target), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(entries(dir.dir()), std::set<std::string>{"out.mid"});
  }
}

// A read-only file was replaced: the temporary file and the rename only need the folder to be
// writable.
TEST_F(FileReplacementTest, AFileNoOneMayWriteIsRefusedEvenForTheSuperuser) {
  std::string keep = dir.path("keep.mid");
  std::string link = dir.path("link.mid");
  test::writeFile(keep, {1, 2, 3});
  ASSERT_EQ(::chmod(keep.c_str(), 0444), 0);
  fs::create_symlink(keep, link);
  // A symbolic link to the read-only file is refused the same way, with the path as given in the
  // message.
  for (const std::string& path : {keep, link}) {
    std::string error;
    EXPECT_FALSE(replace(path, {4}, &error));
    EXPECT_EQ(error, path + " is read-only");
  }
  EXPECT_EQ(test::readFile(keep), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(entries(dir.dir()), (std::set<std::string>{"keep.mid", "link.mid"}));
  // Writable for its owner only: the owner may replace it.
  ASSERT_EQ(::chmod(keep.c_str(), 0600), 0);
  // A null error pointer is passed on through replace to begin and commit.
  EXPECT_TRUE(replace(keep, {4}, nullptr));
}

}  // namespace
}  // namespace duzidu
