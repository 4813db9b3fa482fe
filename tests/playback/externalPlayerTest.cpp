// The external player's logic without a real player: the song it gets, the argument split, the
// temporary file, the settings and the position estimate.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "model/timing.h"
#include "platform/profile.h"
#include "playback/argumentSplit.h"
#include "playback/externalPlayer.h"
#include "playback/externalPlayerFixture.h"
#include "playback/player.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::bar5;
using test::bar5Expected;
using test::buildBar5Song;
using test::describeEvents;
using test::ExternalPlayerFixture;
using test::ScopedEnv;

// Lists the events that survive: state from before bar 5 (tempos, the port meta, the last program,
// controller, pressure and bend, the SysEx) lands at tick 0, while note, text and key-pressure
// events before bar 5 do not. Later events move back by 1536, so the note-off at bar5 + 96 shows
// as tick 96. Track 3 is muted and gives nothing.
TEST(ExternalSong, FromBar5KeepsTheStateBeforeItAtTickZeroAndMovesTheRest) {
  Song song, out;
  buildBar5Song(song);
  song.format = 1;
  song.division = 96;
  ASSERT_TRUE(buildExternalSong(song, bar5, out));
  EXPECT_EQ(describeEvents(out), bar5Expected);
  EXPECT_EQ(out.trackCount, song.trackCount);
  EXPECT_EQ(out.division, 96);

  // From the start only the muted track and the metas a player has no use for are left out.
  ASSERT_TRUE(buildExternalSong(song, 0, out));
  // The 2 are track 3's events, the B3 at tick 0 and the 93 at bar 5. The 5 are the track name,
  // time signature, key signature and both text metas.
  EXPECT_EQ(out.eventCount, song.eventCount - 2 - 5);

  // Beyond the last event there is nothing to play, even though state was taken.
  EXPECT_FALSE(buildExternalSong(song, bar5 + 101, out));
}

TEST(ArgumentSplit, SplitsWordsAndQuotesAsAShellWouldWithoutExpanding) {
  struct Case {
    const char* text;
    std::vector<std::string> words;
  };
  // Quoted and unquoted pieces that touch join into one word, as "a'b c'd\"e f\"" gives "ab cde
  // f". Inside double quotes a backslash only escapes a quote, a dollar or a backslash, so \n
  // stays two characters. A backslash-newline vanishes, and a trailing lone backslash is kept as
  // it is.
  const Case cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"/q", {"/q"}},
      {"  -Ow   -o\tout.wav ", {"-Ow", "-o", "out.wav"}},
      {"'two words' \"and three words\"", {"two words", "and three words"}},
      {"a'b c'd\"e f\"", {"ab cde f"}},
      {"'' \"\" x", {"", "", "x"}},
      {"$HOME * a;b `date` $(id) | > &", {"$HOME", "*", "a;b", "`date`", "$(id)", "|", ">", "&"}},
      {"\"$HOME\" '$HOME'", {"$HOME", "$HOME"}},
      {R"(a\ b \"c \\ \')", {"a b", "\"c", "\\", "'"}},
      {R"("in \"q\" \$x \\ \n")", {R"(in "q" $x \ \n)"}},
      {R"('single \' )", {"single \\"}},  // no escapes inside single quotes
      {"one\\\ntwo three \\\n four", {"onetwo", "three", "four"}},
      {"end\\", {"end\\"}},
  };
  for (const Case& c : cases) {
    // Starting from "stale" shows the words are replaced, not appended to.
    std::vector<std::string> words{"stale"};
    EXPECT_TRUE(splitArguments(c.text, words)) << c.text;
    EXPECT_EQ(words, c.words) << c.text;
  }
  // In "x \"a\\\"" the escaped quote leaves the double quote open, so it fails like the plainly
  // open ones.
  for (const char* open : {"'a", "\"a", "x \"a\\\"", "ok 'b"}) {
    std::vector<std::string> words;
    EXPECT_FALSE(splitArguments(open, words)) << open;
  }
}

// An empty value is skipped just like an unset one.
TEST(TempFileFolder, TakesTmpThenTempThenTmpdirThenSlashTmp) {
  struct Case {
    const char *tmp, *temp, *tmpdir, *folder;
  };
  const Case cases[] = {
      {"/a", "/b", "/c", "/a"},       {nullptr, "/b", "/c", "/b"},         {"", "/b", "/c", "/b"},
      {nullptr, nullptr, "/c", "/c"}, {nullptr, nullptr, nullptr, "/tmp"}, {"", "", "", "/tmp"},
  };
  for (const Case& c : cases) {
    // Each ScopedEnv restores its variable at the end of the iteration, so no case leaks into the
    // next.
    ScopedEnv tmp("TMP", c.tmp), temp("TEMP", c.temp), tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(tempFileFolder(), c.folder);
  }

  // The process id in lowercase hex, with no padding, is the part of the name after the prefix.
  char hex[16];
  std::snprintf(hex, sizeof hex, "%lx", static_cast<unsigned long>(::getpid()));
  // Repeated trailing slashes collapse to one, and the root folder gives no double slash.
  const std::pair<const char*, std::string> paths[] = {
      {"/var/tmp", "/var/tmp/ZQME"},
      {"/var/tmp//", "/var/tmp/ZQME"},
      {"/", "/ZQME"},
  };
  // One TempFile is reused, so initTempFilePath must recompute the path on each call rather than
  // keep the first.
  TempFile file;
  for (const auto& [folder, prefix] : paths) {
    ScopedEnv tmp("TMP", folder);
    file.initTempFilePath();
    EXPECT_EQ(file.tempFilePath, prefix + hex + ".MID");
  }
}

class PlayerTempFile : public ExternalPlayerFixture {};

TEST_F(PlayerTempFile, IsCreatedPrivateReplacedWhenOursAndRemovedAtExit) {
  // Under a typical 077 umask a file created 0666 would also end up 0600 and hide the difference.
  mode_t oldMask = ::umask(0);  // the mode must not rely on the user's umask
  ASSERT_TRUE(external.tempFile.writeTempFile({1, 2, 3}));
  ::umask(oldMask);
  EXPECT_TRUE(external.tempFile.tempFileWritten);
  struct stat st;
  ASSERT_EQ(::stat(external.tempFile.tempFilePath.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A second start replaces the file of the first, however long it was.
  ASSERT_TRUE(external.tempFile.writeTempFile({9}));
  EXPECT_EQ(test::readFile(external.tempFile.tempFilePath), std::vector<uint8_t>{9});

  external.tempFile.removeTempFile();
  // removeTempFile clears the written flag as well as deleting the file.
  EXPECT_FALSE(external.tempFile.tempFileWritten);
  EXPECT_FALSE(std::filesystem::exists(external.tempFile.tempFilePath));
}

TEST_F(PlayerTempFile, APlantedLinkIsNeverFollowed) {
  const std::string target = dir.path("victim");
  test::writeFile(target, {'k', 'e', 'e', 'p'});
  for (const std::string& planted : {target, dir.path("dangling")}) {
    // create_symlink fails on an existing path, so the previous file or link is removed first.
    std::filesystem::remove(external.tempFile.tempFilePath);
    std::filesystem::create_symlink(planted, external.tempFile.tempFilePath);
    // Both a link to an existing file and a dangling link must make the write fail and stay in
    // place.
    EXPECT_FALSE(external.tempFile.writeTempFile({1, 2, 3}));
    EXPECT_TRUE(std::filesystem::is_symlink(external.tempFile.tempFilePath));
  }
  EXPECT_EQ(test::readFile(target), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  // Following the dangling link would have created this file.
  EXPECT_FALSE(std::filesystem::exists(dir.path("dangling")));
}

TEST_F(PlayerTempFile, AFolderThatIsMissingFailsAndRemovingNothingIsHarmless) {
  external.tempFile.tempFilePath = dir.path("missing/ZQME1.MID");
  EXPECT_FALSE(external.tempFile.writeTempFile({1}));
  EXPECT_FALSE(external.tempFile.tempFileWritten);
  // Nothing was written and nothing is at the path; the call must simply return.
  external.tempFile.removeTempFile();
}

class ExternalPlayerSettings : public ExternalPlayerFixture {};

TEST_F(ExternalPlayerSettings, AreReadAndWrittenUnderZqmidi) {
  // Absent keys keep the values already there.
  external.extPlayerName = "keep";
  external.extPlayerAdjust = 7;
  external.loadSettings(player.useExtPlayer);
  EXPECT_EQ(external.extPlayerName, "keep");
  EXPECT_EQ(external.extPlayerAdjust, 7);
  EXPECT_FALSE(player.useExtPlayer);

  MemoryProfile& p = state.memoryProfile;
  p.write("ZQMIDI", "UseExtPlayer", "1");
  // 300 characters are read back cut to 259.
  p.write("ZQMIDI", "ExtPlayerName", std::string(300, 'n'));
  p.write("ZQMIDI", "ExtPlayerParms", "-Ow -o 'a b.wav'");
  // Any nonzero number reads as true; the save below writes it back as "1".
  p.write("ZQMIDI", "ExtPlayerHide", "2");
  p.write("ZQMIDI", "ExtPlayerDebug", "0");
  // A leading blank and trailing text are tolerated: " -250ms" reads as -250.
  p.write("ZQMIDI", "ExtPlayerAdjust", " -250ms");
  external.loadSettings(player.useExtPlayer);
  EXPECT_TRUE(player.useExtPlayer);
  EXPECT_EQ(external.extPlayerName, std::string(259, 'n'));
  EXPECT_EQ(external.extPlayerParms, "-Ow -o 'a b.wav'");
  EXPECT_TRUE(external.extPlayerHide);
  EXPECT_FALSE(external.extPlayerDebug);
  EXPECT_EQ(external.extPlayerAdjust, -250);

  // Clearing the profile means the reads below can only see what saveSettings wrote.
  p.clear();
  external.extPlayerDebug = true;
  external.saveSettings(player.useExtPlayer);
  std::string value;
  const std::pair<const char*, std::string> stored[] = {
      {"UseExtPlayer", "1"},
      {"ExtPlayerName", std::string(259, 'n')},
      {"ExtPlayerParms", "-Ow -o 'a b.wav'"},
      {"ExtPlayerHide", "1"},
      {"ExtPlayerDebug", "1"},
      {"ExtPlayerAdjust", "-250"},
  };
  for (const auto& [key, text] : stored) {
    ASSERT_TRUE(p.read("ZQMIDI", key, value)) << key;
    EXPECT_EQ(value, text) << key;
  }
}

class ExternalPosition : public ExternalPlayerFixture {
 protected:
  void SetUp() override {
    // At the default tempo 96 ticks are 500 ms: events at 0, 500, 1000 and 1500 ms.
    for (uint32_t tick : {0u, 96u, 192u, 288u}) addEvent(doc.song, tick, 0, 0x90, {60, 1});
    test::readySong(doc.song);
    // Replaces the real millisecond clock, so each case sets the time through now.
    external.setClock([this] { return now; });
  }
  Event* eventAtMs(uint32_t ms) { return findEventAtMs(doc.song, ms); }
  uint32_t now = 0;
};

// The expected time is the start plus the elapsed time less the adjustment, never below the start,
// then taken down to an event. For example, 1600 - 1000 = 600 ms lands on the 500 ms event, and
// with 500 of adjustment 1600 - 500 = 1100 lands on 1000.
TEST_F(ExternalPosition, FollowsTheElapsedTimeLessTheAdjustment) {
  struct Case {
    uint32_t startMs, startClock, now;
    int adjust;
    uint32_t expectedMs;
  };
  const Case cases[] = {
      {0, 1000, 1000, 0, 0},
      {0, 1000, 1600, 0, 500},
      {500, 1000, 1000, 0, 500},
      {0, 0xFFFFFF00u, 0x2F4, 0, 1000},  // the clock wrapped: 1012 ms elapsed
      // With 500 ms of adjustment the position stays at the start for the first half second.
      {0, 0, 499, 500, 0},
      {0, 0, 500, 500, 0},
      {0, 0, 1000, 500, 500},
      {0, 0, 1600, 500, 1000},
      // A negative adjustment counts as 0: neither ahead of the time nor stuck at the start.
      {0, 0, 400, -300, 0},
      {0, 0, 600, -300, 500},
  };
  for (const Case& c : cases) {
    external.extStartMs = c.startMs;
    external.extStartClock = c.startClock;
    external.extPlayerAdjust = c.adjust;
    now = c.now;
    // One call per case is enough: the cursor is placed from the clock alone, with no earlier
    // position carried over.
    player.followExternalPlayer(doc.song);
    EXPECT_EQ(player.playCursor.load(), eventAtMs(c.expectedMs))
        << "start " << c.startMs << " now " << c.now << " adjust " << c.adjust;
  }
}

// The fixture starts no player, so the first call reports the end and stops playing.
TEST_F(ExternalPosition, NoPlayerMeansTheEndIsReached) {
  player.playing = true;
  player.followExternalPlayer(doc.song);
  EXPECT_TRUE(player.endReached);
  EXPECT_FALSE(player.playing);
}

}  // namespace
}  // namespace duzidu
