#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "model/eventPool.h"
#include "model/smfFile.h"
#include "platform/fileReplacement.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

namespace fs = std::filesystem;
using test::addEvent;
using test::ByteBuilder;
using test::ev;

class SmfFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("duzidu-smffile-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  fs::path dir_;
};

TEST_F(SmfFile, LoadSortsAndTimes) {
  writeBytes(path("a.mid"), ByteBuilder().header(1, 2, 96)
                                .track(ev({0x60, 0x90, 0x3C, 0x64}))
                                .track(ev({0x00, 0x91, 0x3C, 0x64})));
  Song song;
  std::string error;
  ASSERT_TRUE(loadSongFile(path("a.mid"), song, &error)) << error;
  EXPECT_EQ(song.firstEvent->track, 1);
  EXPECT_EQ(song.lastEvent->timeMs, 500u);
  EXPECT_EQ(song.eventIndex.size(), 2u);
}

TEST_F(SmfFile, LoadFailuresClearTheSongAndSayWhy) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  std::string error;
  EXPECT_FALSE(loadSongFile(path("missing.mid"), song, &error));
  EXPECT_NE(error.find("missing.mid"), std::string::npos);
  EXPECT_EQ(song.eventCount, 0u);
  writeBytes(path("empty.mid"), ByteBuilder().header(1, 1, 96).track({}));
  EXPECT_FALSE(loadSongFile(path("empty.mid"), song, &error));
  EXPECT_NE(error.find("no MIDI events"), std::string::npos);
  EXPECT_FALSE(loadSongFile(dir_.string(), song, &error));
}

TEST_F(SmfFile, SaveReplacesTheFileWhole) {
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  writeBytes(path("out.mid"), {1, 2, 3});
  ::chmod(path("out.mid").c_str(), 0640);
  std::string error;
  ASSERT_TRUE(saveSongFile(path("out.mid"), song, &error)) << error;
  std::vector<uint8_t> expected = ByteBuilder().header(1, 1, 96).track(ev({0x00, 0x90, 60, 100}));
  EXPECT_EQ(readBytes(path("out.mid")), expected);
  EXPECT_EQ(fs::status(path("out.mid")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(SmfFile, FailedSaveKeepsTheOldFile) {
  writeBytes(path("keep.mid"), {1, 2, 3});
  Song unwritable;
  addEvent(unwritable, 0, 0, 0x90, {1, 1});
  addEvent(unwritable, 0x10000000, 0, 0x90, {1, 1});
  std::string error;
  EXPECT_FALSE(saveSongFile(path("keep.mid"), unwritable, &error));
  EXPECT_EQ(readBytes(path("keep.mid")), (std::vector<uint8_t>{1, 2, 3}));

  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  EXPECT_FALSE(saveSongFile(path("no-such-folder/x.mid"), song, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Fault: a legal file whose deltas add up to tick 2^31 or later loaded, sorted those events first
// and could then not be saved.
TEST_F(SmfFile, SongsReachingTick2To31AreRefusedOnLoad) {
  // Deltas of 0x0FFFFFFF (the largest a file can hold) take the second note to 8 * 0x0FFFFFFF + n.
  auto file = [](uint32_t last) {
    ByteBuilder track;
    track.bytes({0x00, 0x90, 60, 100});
    uint32_t tick = 0;
    while (last - tick > 0x0FFFFFFF) {
      track.varLen(0x0FFFFFFF).bytes({0xFF, 0x01, 0x00});  // an empty text event on the way
      tick += 0x0FFFFFFF;
    }
    track.varLen(last - tick).bytes({0x80, 60, 0});
    return ByteBuilder().header(1, 1, 96).track(track.data()).data();
  };
  writeBytes(path("far.mid"), file(lastSongTick + 1));
  Song song;
  std::string error;
  EXPECT_FALSE(loadSongFile(path("far.mid"), song, &error));
  EXPECT_EQ(error, path("far.mid") + ": track 0 has an event at tick 2147483648, beyond the last "
                                      "tick a song can hold (2147483647)");
  EXPECT_EQ(song.eventCount, 0u);

  writeBytes(path("last.mid"), file(lastSongTick));
  ASSERT_TRUE(loadSongFile(path("last.mid"), song, &error)) << error;
  EXPECT_EQ(song.lastEvent->tick, lastSongTick);
  ASSERT_TRUE(saveSongFile(path("saved.mid"), song, &error)) << error;
  EXPECT_EQ(readBytes(path("saved.mid")), file(lastSongTick));
}

// A song whose image is `bytes` long or a little more: one SysEx event.
void bigSong(Song& song, uint32_t bytes) {
  ensureTrackCount(song, 1);
  Event* e = makeEvent(0, 0, statusSysEx, 0, nullptr, bytes);
  std::memset(e->data(), 0x11, bytes);
  appendEvent(song, e);
}

std::set<std::string> entries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// Fault: opening a FIFO waited for a writer forever; other non-regular files must be refused too.
TEST_F(SmfFile, LoadRefusesWhatIsNotARegularFileWithoutWaiting) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  Song song;
  std::string error;
  ::alarm(20);  // a load that blocks ends the test program instead of hanging it
  EXPECT_FALSE(loadSongFile(path("fifo"), song, &error));
  ::alarm(0);
  EXPECT_EQ(error, path("fifo") + ": not a regular file");
  EXPECT_FALSE(loadSongFile("/dev/zero", song, &error));
  EXPECT_EQ(error, "/dev/zero: not a regular file");
  EXPECT_FALSE(loadSongFile(dir_.string(), song, &error));
  EXPECT_EQ(error, dir_.string() + ": is a folder");
}

// Fault: a 3 GB file was read whole into memory before the reader found it was no song.
TEST_F(SmfFile, LoadingPaysOnlyForTheBytesItReads) {
  std::string huge = path("huge.mid");
  writeBytes(huge, ByteBuilder().header(1, 1, 96).track(ev({0x00, 0x90, 60, 100})));
  ASSERT_EQ(::truncate(huge.c_str(), 5ll << 30), 0);  // sparse: no disk space used
  Song song;
  std::string error;
  EXPECT_FALSE(loadSongFile(huge, song, &error));
  EXPECT_EQ(error, huge + ": larger than 4 GiB, too large for a MIDI file");

  // 1 GiB in one track chunk whose reading stops after its first note.
  const uint32_t size = 1u << 30;
  std::string big = path("big.mid");
  writeBytes(big, ByteBuilder().header(1, 1, 96).text("MTrk").u32(size - 22)
                      .bytes({0x00, 0x90, 60, 100, 0x00, 0xF1}));
  ASSERT_EQ(::truncate(big.c_str(), size), 0);
  rusage before{}, after{};
  ::getrusage(RUSAGE_SELF, &before);
  ASSERT_TRUE(loadSongFile(big, song, &error)) << error;
  ::getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(song.eventCount, 1u);
  EXPECT_EQ(song.warnings, uint32_t{SystemMessageInTrack | TruncatedTrack});
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
}

// Fault: a file cut short by another program while it was mapped ended the program with SIGBUS.
TEST_F(SmfFile, AFileCutShortWhileMappedIsRefusedNotACrash) {
  std::string song = path("song.mid");
  const long page = ::sysconf(_SC_PAGESIZE);
  std::vector<uint8_t> bytes = ByteBuilder().header(1, 1, 96).track(ev({0x00, 0x90, 60, 100}));
  bytes.resize(static_cast<size_t>(3 * page), 0x55);  // junk after the song, as some files have
  writeBytes(song, bytes);
  FileImage image;
  ASSERT_TRUE(image.open(song, nullptr));
  ASSERT_EQ(::truncate(song.c_str(), 100), 0);
  EXPECT_EQ(image.data()[3], 'd');  // the first page is still the file's
  EXPECT_FALSE(image.changed());
  EXPECT_EQ(image.data()[2 * page + 1], 0);  // past the new end: zeros, no signal
  EXPECT_TRUE(image.changed());
  Song loaded;
  std::string error;
  EXPECT_FALSE(readSongImage(image, song, loaded, &error));
  EXPECT_EQ(error, song + ": the file was cut short while it was being read");
  EXPECT_EQ(loaded.eventCount, 0u);
  image.close();
  EXPECT_TRUE(loadSongFile(song, loaded, &error)) << error;  // what is left is read as it is
}

// Fault: saving through a symbolic link replaced the link with a regular file and left the file it
// named untouched.
TEST_F(SmfFile, SaveFollowsSymbolicLinks) {
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  std::vector<uint8_t> expected = ByteBuilder().header(1, 1, 96).track(ev({0x00, 0x90, 60, 100}));
  writeBytes(path("target.dat"), {1, 2});
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("../target.dat", path("sub/relative.mid"));  // relative to its own folder
  fs::create_symlink(path("sub/relative.mid"), path("chain.mid"));
  fs::create_symlink("new.mid", path("dangling.mid"));
  fs::create_symlink("loop2.mid", path("loop1.mid"));
  fs::create_symlink("loop1.mid", path("loop2.mid"));
  std::string error;
  ASSERT_TRUE(saveSongFile(path("chain.mid"), song, &error)) << error;
  EXPECT_EQ(readBytes(path("target.dat")), expected);
  EXPECT_TRUE(fs::is_symlink(path("chain.mid")));
  EXPECT_TRUE(fs::is_symlink(path("sub/relative.mid")));
  ASSERT_TRUE(saveSongFile(path("dangling.mid"), song, &error)) << error;
  EXPECT_TRUE(fs::is_symlink(path("dangling.mid")));
  EXPECT_EQ(readBytes(path("new.mid")), expected);
  EXPECT_FALSE(saveSongFile(path("loop1.mid"), song, &error));
  EXPECT_NE(error.find("symbolic links"), std::string::npos) << error;
  EXPECT_EQ(entries(dir_), (std::set<std::string>{"target.dat", "sub", "chain.mid", "dangling.mid",
                                                  "new.mid", "loop1.mid", "loop2.mid"}));
  EXPECT_EQ(entries(dir_ / "sub"), (std::set<std::string>{"relative.mid"}));
}

// Fault: a FIFO or a device node given as the target was replaced by a regular file.
TEST_F(SmfFile, SaveRefusesTargetsThatAreNotRegularFiles) {
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  fs::create_symlink("fifo", path("toFifo"));
  fs::create_directory(path("folder"));
  std::vector<std::string> targets = {"fifo", "toFifo", "folder"};
  // A null device of our own, where the system lets us make one.
  if (::mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) targets.push_back("null");
  for (const std::string& name : targets) {
    SCOPED_TRACE(name);
    struct stat before {}, after {};
    ASSERT_EQ(::lstat(path(name.c_str()).c_str(), &before), 0);
    std::string error;
    EXPECT_FALSE(saveSongFile(path(name.c_str()), song, &error));
    EXPECT_NE(error.find(name == "folder" ? "is a folder" : "not a regular file"),
              std::string::npos) << error;
    ASSERT_EQ(::lstat(path(name.c_str()).c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  EXPECT_EQ(entries(dir_), std::set<std::string>(targets.begin(), targets.end()));
}

// Fault: saving over another user's file (as root, or with group write permission) made it ours.
TEST_F(SmfFile, SaveKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  writeBytes(path("theirs.mid"), {1});
  ASSERT_EQ(::chown(path("theirs.mid").c_str(), 1234, 5678), 0);
  ASSERT_EQ(::chmod(path("theirs.mid").c_str(), 0640), 0);
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  std::string error;
  ASSERT_TRUE(saveSongFile(path("theirs.mid"), song, &error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(path("theirs.mid").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 1234u);
  EXPECT_EQ(info.st_gid, 5678u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Fault: a target name of 249 to 255 bytes failed as "File name too long", because the temporary
// name added characters to it.
TEST_F(SmfFile, SaveToTheLongestFileName) {
  std::string name = std::string(251, 'a') + ".mid";
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  std::string error;
  ASSERT_TRUE(saveSongFile(path(name.c_str()), song, &error)) << error;
  EXPECT_EQ(entries(dir_), (std::set<std::string>{name}));
}

// A full disk: the save fails, the old file stays whole and no temporary file is left.
TEST_F(SmfFile, SaveOntoAFullDiskKeepsTheOldFile) {
  std::string small = path("small");
  fs::create_directory(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
  struct Unmount {
    std::string at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{small};
  std::string keep = small + "/keep.mid";
  writeBytes(keep, {1, 2, 3});
  Song song;
  bigSong(song, 200000);
  std::string error;
  EXPECT_FALSE(saveSongFile(keep, song, &error));
  EXPECT_NE(error.find(std::strerror(ENOSPC)), std::string::npos) << error;
  EXPECT_EQ(readBytes(keep), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(entries(small), (std::set<std::string>{"keep.mid"}));
}

// Fault: a save ended by SIGINT or SIGTERM left its temporary file behind. (The named temporary
// file of a file system without unnamed ones: an unnamed one cannot be left behind.)
TEST_F(SmfFile, SaveEndedBySignalLeavesNoTemporaryFile) {
  useUnnamedTemporaries(false);
  struct Restore {
    ~Restore() { useUnnamedTemporaries(true); }
  } restore;
  Song song;
  bigSong(song, 32u << 20);
  writeBytes(path("out.mid"), {1, 2, 3});
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::signal(signal, SIG_DFL);
        ::_exit(saveSongFile(path("out.mid"), song) ? 0 : 1);
      }
      // Wait for the temporary file to appear, then end the save.
      bool seen = false;
      for (int poll = 0; poll < 20000 && !seen; ++poll) {
        for (const std::string& name : entries(dir_)) seen |= name.rfind(".duzidu-", 0) == 0;
        if (!seen) ::usleep(500);
      }
      ::kill(child, signal);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      caught = WIFSIGNALED(status) && WTERMSIG(status) == signal;
      if (!caught) writeBytes(path("out.mid"), {1, 2, 3});
    }
    ASSERT_TRUE(caught) << "every save ended before the signal came";
    EXPECT_EQ(readBytes(path("out.mid")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"out.mid"}));
  }
}

// A shortage of memory while reading left half the file loaded, as if it were the whole song
// (the pool's failure read as a cut-off track), or ended the program.
TEST_F(SmfFile, AShortageWhileReadingRefusesTheWholeFile) {
  ByteBuilder file;
  file.header(1, 2, 96).track(ev({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}));
  file.track(ev({0x00, 0x91, 62, 100, 0x60, 0x81, 62, 0, 0x00, 0xFF, 0x2F, 0x00}));
  const std::vector<uint8_t> bytes = file;
  // Its four events, then the index.
  for (long count = 0; count < 5; ++count) {
    Song song;
    std::string error;
    failAllocationAfter(count);
    bool read = readSongBytes(bytes.data(), bytes.size(), "song.mid", song, &error);
    failAllocationAfter(-1);
    EXPECT_FALSE(read) << count;
    EXPECT_EQ(error, "Not enough memory for the events of song.mid.") << count;
    EXPECT_EQ(song.eventCount, 0u) << count;
    EXPECT_EQ(song.firstEvent, nullptr) << count;
  }
}

}  // namespace
}  // namespace duzidu
