/*
 * Tests WavWriter, which writes 16-bit stereo frames and creates the target file only when finish
 * succeeds. The tests check the exact header and little-endian samples, and a long file written in
 * two uneven appends. They check that an unfinished or failed writer leaves an existing file as it
 * was, and that a replaced file keeps its mode. They also cover symbolic links, FIFOs, folders and
 * missing folders. filesIn counts the temp folder's entries to show that no stray file is left
 * behind.
 */
#include "playback/wavWriter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/cliRunner.h"
#include "support/wavFile.h"

namespace duzidu {
namespace {

using test::TempDir;

size_t filesIn(const TempDir& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir.dir()), {}));
}

TEST(WavWriterTest, WritesAHeaderAndLittleEndianFrames) {
  TempDir dir;
  std::string path = dir.path("out.wav");
  WavWriter writer;
  ASSERT_TRUE(writer.open(path, 48000));
  // Each frame is a left and a right sample. Appending one frame from index 0 and one from index 2
  // writes 1, -1, 0x1234 and -32768.
  const int16_t frames[] = {1, -1, 0x1234, -32768};
  writer.append(frames, 1);
  writer.append(frames + 2, 1);
  EXPECT_FALSE(std::filesystem::exists(path));  // only once finished
  std::string error;
  ASSERT_TRUE(writer.finish(&error)) << error;
  EXPECT_EQ(writer.frames(), 2u);

  // RIFF size 44 is 36 header bytes plus 8 data bytes. Block align 4 is two channels of two bytes,
  // and 48000 times 4 gives the 192000 bytes a second.
  std::vector<uint8_t> expected = {
      'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
      16, 0, 0, 0, 1, 0, 2, 0,          // PCM, stereo
      0x80, 0xBB, 0, 0, 0, 0xEE, 2, 0,  // 48000 frames and 192000 bytes a second
      4, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0,
      1, 0, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80};
  EXPECT_EQ(test::readFile(path), expected);
  // Only the finished file remains in the folder.
  EXPECT_EQ(filesIn(dir), 1u);
}

TEST(WavWriterTest, LongOutputSpansManyBuffers) {
  TempDir dir;
  std::vector<int16_t> frames(2 * 100000);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i * 7);
  WavWriter writer;
  ASSERT_TRUE(writer.open(dir.path("long.wav"), 44100));
  // Writes 30001 frames, then the remaining 69999 from sample 60002, so the second append starts
  // right after the first one's frames.
  writer.append(frames.data(), 30001);
  writer.append(frames.data() + 2 * 30001, 100000 - 30001);
  ASSERT_TRUE(writer.finish());
  test::Wav wav;
  ASSERT_TRUE(test::readWav(dir.path("long.wav"), wav));
  EXPECT_EQ(wav.rate, 44100);
  EXPECT_EQ(wav.samples, frames);
}

TEST(WavWriterTest, FailureOrAbortLeavesTheTargetAsItWas) {
  TempDir dir;
  std::string path = dir.path("keep.wav");
  test::writeFile(path, {'o', 'l', 'd'});
  ::chmod(path.c_str(), 0640);
  const int16_t frame[] = {5, 5};
  {
    WavWriter writer;
    ASSERT_TRUE(writer.open(path, 44100));
    writer.append(frame, 1);
  }  // dropped unfinished
  {
    WavWriter writer;
    ASSERT_TRUE(writer.open(path, 44100));
    writer.append(frame, WavWriter::maxFrames + 1);  // refused before a sample is read
    std::string error;
    EXPECT_FALSE(writer.finish(&error));
    EXPECT_EQ(error, path + ": too long for a WAV file");
  }
  // Neither writer changed "old": the first was dropped unfinished and the second failed.
  EXPECT_EQ(test::readFile(path), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(filesIn(dir), 1u);

  WavWriter writer;  // a replaced file keeps its permissions
  ASSERT_TRUE(writer.open(path, 44100));
  ASSERT_TRUE(writer.finish());
  struct stat info {};
  ::stat(path.c_str(), &info);
  // The 0640 mode set before the replacement is still there.
  EXPECT_EQ(info.st_mode & 0777, 0640u);

  std::string error;
  EXPECT_FALSE(writer.open(dir.path("no/such/folder.wav"), 44100, &error));
  // Open fails at once, with the path and the system's error text, when the folder does not exist.
  EXPECT_EQ(error, dir.path("no/such/folder.wav") + ": No such file or directory");
}

// Guards against a render replacing a symbolic link with a file, or a folder or FIFO with one,
// as the song files' save no longer does.
TEST(WavWriterTest, SavesLikeSongFilesThroughLinksAndRefusesWhatIsNotAFile) {
  TempDir dir;
  std::string linked = dir.path("linked.wav");
  test::writeFile(linked, {'o', 'l', 'd'});
  std::string link = dir.path("link.wav");
  // The link target is relative, resolved inside the link's own folder.
  ASSERT_EQ(::symlink("linked.wav", link.c_str()), 0);
  const int16_t frame[] = {5, 5};
  WavWriter writer;
  ASSERT_TRUE(writer.open(link, 8000));
  writer.append(frame, 1);
  ASSERT_TRUE(writer.finish());
  struct stat info {};
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  // 48 bytes is a 44-byte header plus one 4-byte frame, written into the link's target while the
  // link itself stays a link.
  EXPECT_EQ(test::readFile(linked).size(), 48u);
  // Two entries, the link and its target, so no extra file was made.
  EXPECT_EQ(filesIn(dir), 2u);

  std::string fifo = dir.path("fifo.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(writer.open(fifo, 8000, &error));
  EXPECT_EQ(error, fifo + ": not a regular file");
  EXPECT_FALSE(writer.open(dir.dir().string(), 8000, &error));
  EXPECT_EQ(error, dir.dir().string() + ": is a folder");
  // Three entries: the link, its target and the FIFO, so neither refused open created a file.
  EXPECT_EQ(filesIn(dir), 3u);
}

}  // namespace
}  // namespace duzidu
