// The tool's info, list, dump and copy commands on small files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "model/textEncoding.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;


std::vector<uint8_t> twoTrackFile() {
  return ByteBuilder()
      .header(1, 3, 96)  // claims a third track: a warning
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x03, 0x03, 'B', 'a', 'r'}))
      .track(ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x7F, 0x00}));
}

TEST(CliShow, Info) {
  test::TempDir dir;
  test::writeFile(dir.path("a.mid"), twoTrackFile());
  test::CliResult r = runCli({"info", dir.path("a.mid")});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "format: 1\ntracks: 2\ndivision: 96\nevents: 5\nwarnings: TrackCountMismatch\n"
            "length: 00:00:00.500\nencoding: UTF-8\n");
}

// Fault guarded: the tool linked FluidSynth, RtMidi, alsa-lib and JACK, so every command loaded
// some sixty sound and desktop libraries (PulseAudio, SDL2, glib...) that only playing, rendering
// and the port list use.
TEST(CliShow, CommandsThatNeitherPlayNorRenderLoadNoSoundLibrary) {
  test::TempDir dir;
  test::writeFile(dir.path("a.mid"), twoTrackFile());
  ::setenv("LD_DEBUG", "libs", 1);  // the loader names every library it loads on stderr
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"info", dir.path("a.mid")}, {"list", dir.path("a.mid")},
        {"copy", dir.path("a.mid"), dir.path("b.mid")}}) {
    test::CliResult r = runCli(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.err.find("libc.so"), std::string::npos) << args[0] << ": the loader said nothing";
    for (const char* library :
         {"libfluidsynth", "libpulse", "libSDL2", "libglib", "libasound", "libjack", "librtmidi"})
      EXPECT_EQ(r.err.find(library), std::string::npos) << args[0] << " loaded " << library;
  }
  ::unsetenv("LD_DEBUG");
}

TEST(CliShow, ListAndDump) {
  test::TempDir dir;
  test::writeFile(dir.path("a.mid"), twoTrackFile());
  test::CliResult list = runCli({"list", dir.path("a.mid")});
  EXPECT_EQ(list.exitCode, 0) << list.err;
  EXPECT_EQ(list.out,
            "           Time             Trk  Ch        Event            Parameters\n"
            "    1:01:0000 00:00:00.000  0        Tempo              120bpm\n"
            "    1:01:0000 00:00:00.000  0        Track Name         Bar\n"
            "    1:01:0000 00:00:00.000  1    1   Note On            C 6   100\n"
            "    1:02:0000 00:00:00.500  1    1   Note On            C 6     0\n"
            "    1:02:0000 00:00:00.500  1        Proprietary\n");
  test::CliResult dump = runCli({"dump", dir.path("a.mid")});
  EXPECT_EQ(dump.exitCode, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "0 0 0 1:01:0000 FF 51 07A120\n"
            "0 0 0 1:01:0000 FF 03 426172\n"
            "1 0 0 1:01:0000 90 00 3C64\n"
            "1 96 500 1:02:0000 90 00 3C00\n"
            "1 96 500 1:02:0000 FF 7F -\n");
}

TEST(CliShow, CopyWritesWhatTheWriterMakes) {
  test::TempDir dir;
  test::writeFile(dir.path("a.mid"), twoTrackFile());
  test::CliResult r = runCli({"copy", dir.path("a.mid"), dir.path("b.mid")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::vector<uint8_t> expected =
      ByteBuilder()
          .header(1, 2, 96)
          .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x03, 0x03, 'B', 'a', 'r'}))
          .track(ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x7F, 0x00}));
  EXPECT_EQ(test::readFile(dir.path("b.mid")), expected);
}

TEST(CliShow, FailuresSayWhyAndExitOne) {
  test::TempDir dir;
  test::writeFile(dir.path("none.mid"), ByteBuilder().header(0, 1, 96).track({}));
  for (const char* command : {"info", "list", "dump"}) {
    test::CliResult r = runCli({command, dir.path("none.mid")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("Failed to load file.", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  test::writeFile(dir.path("keep.mid"), {7, 7});
  test::writeFile(dir.path("a.mid"), twoTrackFile());
  test::CliResult bad = runCli({"copy", dir.path("a.mid"), dir.path("nowhere/b.mid")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("Failed to save file."), std::string::npos) << bad.err;
  test::CliResult missing = runCli({"copy", dir.path("missing.mid"), dir.path("keep.mid")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(test::readFile(dir.path("keep.mid")), (std::vector<uint8_t>{7, 7}));
}

// A Japanese song: its texts shown as written, in the encoding detection found or the one chosen;
// dump keeps the bytes.
TEST(CliShow, TextsInTheSongsEncoding) {
  auto sjis = [](const char* text) { return encodeText(text, "Shift-JIS").bytes; };
  const std::string name = sjis("夜空ノムコウ");
  const std::string lyric = sjis("さくら さくら やよいの空は") + "\r\n";
  ByteBuilder events;
  events.bytes({0x00, 0xFF, 0x03}).varLen(uint32_t(name.size())).text(name);
  events.bytes({0x00, 0xFF, 0x05}).varLen(uint32_t(lyric.size())).text(lyric);
  events.bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
  test::TempDir dir;
  test::writeFile(dir.path("a.mid"), ByteBuilder().header(0, 1, 96).track(events.data()));

  EXPECT_NE(runCli({"info", dir.path("a.mid")}).out.find("encoding: Shift-JIS\n"),
            std::string::npos);
  test::CliResult list = runCli({"list", dir.path("a.mid")});
  EXPECT_NE(list.out.find("Track Name         夜空ノムコウ\n"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("Lyric              さくら さくら やよいの空は⏎\n"), std::string::npos)
      << list.out;
  test::CliResult tracks = runCli({"tracks", dir.path("a.mid")});
  EXPECT_NE(tracks.out.find(" 夜空ノムコウ "), std::string::npos) << tracks.out;

  // Chosen: the same bytes read as Windows-1252.
  test::CliResult latin = runCli({"list", "--encoding", "cp1252", dir.path("a.mid")});
  EXPECT_EQ(latin.exitCode, 0) << latin.err;
  EXPECT_NE(latin.out.find("Track Name         –é‹óƒmƒ€ƒRƒE\n"), std::string::npos) << latin.out;
  test::CliResult dump = runCli({"dump", "--encoding", "EUC-KR", dir.path("a.mid")});
  EXPECT_NE(dump.out.find("FF 03 96E98BF3836D838083528345\n"), std::string::npos) << dump.out;

  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"list", "--encoding", "klingon", dir.path("a.mid")},
        {"tracks", dir.path("a.mid"), "--encoding"}}) {
    test::CliResult r = runCli(bad);
    EXPECT_EQ(r.exitCode, 2) << bad[1];
    EXPECT_EQ(r.out, "");
  }
}

TEST(CliShow, DemoSongLoads) {
  test::TempDir dir;
  ASSERT_EQ(runCli({"demo", dir.path("demo.mid")}).exitCode, 0);
  test::CliResult r = runCli({"info", dir.path("demo.mid")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("warnings: none\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace duzidu
