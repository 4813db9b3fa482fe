#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "model/smfFile.h"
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

}  // namespace
}  // namespace duzidu
