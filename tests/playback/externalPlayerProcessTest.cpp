// The external player as a real process: a small script stands in for the player, records the
// arguments it got, and stays alive (or not) as the test asks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "model/smfReader.h"
#include "model/timing.h"
#include "playback/externalPlayer.h"
#include "playback/externalPlayerFixture.h"
#include "playback/player.h"

namespace duzidu {
namespace {

using test::bar5;
using test::ScopedEnv;
using test::waitFor;

// Running: in the process table and not a zombie.
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Reaped: no child of ours by that id is left, zombie or not.
bool reaped(pid_t pid) {
  int status;
  return ::waitpid(pid, &status, WNOHANG) < 0 && errno == ECHILD;
}

class ScriptPlayer : public test::ExternalPlayerFixture {
 protected:
  ScriptPlayer() : log_("DUZIDU_PLAYER_LOG", logPath.c_str()) {
    external.extPlayerName = DUZIDU_TEST_SUPPORT_DIR "/recordingPlayer.sh";
    test::buildBar5Song(doc.song);
  }
  void setMode(const char* mode) { mode_.emplace("DUZIDU_PLAYER_MODE", mode); }
  bool recorded() {
    return waitFor([&] { return std::filesystem::exists(logPath); });
  }
  std::vector<std::string> arguments() {
    std::vector<std::string> words;
    std::ifstream in(logPath, std::ios::binary);
    for (std::string word; std::getline(in, word, '\0');) words.push_back(word);
    return words;
  }
  std::string stdoutTarget() {
    std::ifstream in(logPath + ".stdout");
    std::string line;
    std::getline(in, line);
    return line;
  }
  // The script's own id and its sleeping child's.
  std::pair<pid_t, pid_t> pids() {
    std::ifstream in(logPath + ".pids");
    pid_t own = 0, child = 0;
    in >> own >> child;
    return {own, child};
  }
  // Starts in "exit" mode and returns the arguments once the player has ended by itself.
  std::vector<std::string> runToEnd(uint32_t startTick) {
    std::filesystem::remove(logPath);
    setMode("exit");
    if (!startExternal(startTick) || !recorded()) return {"(not started)"};
    EXPECT_TRUE(waitFor([&] { return !external.alive(); }));
    return arguments();
  }

  std::string logPath = dir.path("player.log");

 private:
  ScopedEnv log_;
  std::optional<ScopedEnv> mode_;
};

TEST_F(ScriptPlayer, GetsTheWordsOfItsParametersLiterallyAndTheFileLast) {
  external.extPlayerParms = R"(-x 'quoted arg' "two  words" $HOME a;b `date` * \$(id) '')";
  ASSERT_TRUE(startExternal(bar5));
  ASSERT_TRUE(recorded());
  EXPECT_EQ(arguments(),
            (std::vector<std::string>{"-x", "quoted arg", "two  words", "$HOME", "a;b", "`date`",
                                      "*", "$(id)", "", external.tempFile.tempFilePath}));
  // A session of its own, output to nothing, our environment (the log's name came through it).
  EXPECT_EQ(::getsid(external.extPlayerPid), external.extPlayerPid);
  EXPECT_EQ(stdoutTarget(), "/dev/null");
  EXPECT_EQ(external.extStartMs, tickToMs(doc.song, bar5));
  EXPECT_TRUE(external.tempFile.tempFileWritten);

  // The file holds the song from bar 5 as it was built (the reader orders a tick's events by
  // track, and adds the ends of the tracks).
  Song written;
  std::vector<uint8_t> image = test::readFile(external.tempFile.tempFilePath);
  ASSERT_EQ(readSmf(image.data(), image.size(), written), 0);
  std::vector<std::string> events = test::describeEvents(written), expected = test::bar5Expected;
  std::erase_if(events, [](const std::string& e) { return e.find(" FF 2F") != std::string::npos; });
  std::sort(events.begin(), events.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(events, expected);

  // A second start is refused while the first player runs.
  EXPECT_FALSE(startExternal(0));
  EXPECT_TRUE(hooks.errors.empty());
  external.kill();
}

TEST_F(ScriptPlayer, ArgumentTextUpTo259CharactersWithTheFileAlone) {
  const std::string path = external.tempFile.tempFilePath;
  external.tempFile.tempFilePath
      .clear();  // a run that skipped the start-up still gets its file in TMP
  EXPECT_EQ(runToEnd(0), std::vector<std::string>{path});
  external.extPlayerParms = "/q";
  EXPECT_EQ(runToEnd(0), (std::vector<std::string>{"/q", external.tempFile.tempFilePath}));
  // Parameters, a blank and the path make exactly 259 characters.
  external.extPlayerParms =
      std::string(extPlayerTextLimit - 1 - external.tempFile.tempFilePath.size(), 'p');
  EXPECT_EQ(runToEnd(0),
            (std::vector<std::string>{external.extPlayerParms, external.tempFile.tempFilePath}));
  // Debug mode: the player writes where we write.
  external.extPlayerDebug = true;
  runToEnd(0);
  EXPECT_EQ(stdoutTarget(), std::filesystem::read_symlink("/proc/self/fd/1").string());
  EXPECT_TRUE(hooks.errors.empty());
}

TEST_F(ScriptPlayer, FailuresAreReportedAndStartNothing) {
  struct Case {
    const char* what;
    std::string name, parms, path;
    int message;
  };
  const std::string script = external.extPlayerName, path = external.tempFile.tempFilePath;
  const Case cases[] = {
      {"missing program", dir.path("no-such-player"), "", path, msgExtPlayerFailed},
      {"empty name", "", "", path, msgExtPlayerFailed},
      {"open quote", script, "-a 'b", path, msgExtPlayerFailed},
      {"260 characters", script,
       std::string(extPlayerTextLimit - external.tempFile.tempFilePath.size(), 'p'), path,
       msgExtPlayerFailed},
      {"no folder for the file", script, "", dir.path("missing/ZQME1.MID"), msgTempFileFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks.errors.clear();
    external.extPlayerName = c.name;
    external.extPlayerParms = c.parms;
    external.tempFile.tempFilePath = c.path;
    EXPECT_FALSE(startExternal(0));
    EXPECT_EQ(hooks.errors, std::vector<int>{c.message});
    EXPECT_EQ(external.extPlayerPid, 0);
  }
  EXPECT_FALSE(std::filesystem::exists(logPath));
}

TEST_F(ScriptPlayer, NothingToPlayWritesNoFileAndSaysNothing) {
  EXPECT_FALSE(startExternal(bar5 + 101));  // beyond the last event
  clearSong(doc.song);
  EXPECT_FALSE(startExternal(0));
  EXPECT_FALSE(external.tempFile.tempFileWritten);
  EXPECT_FALSE(std::filesystem::exists(external.tempFile.tempFilePath));
  EXPECT_TRUE(hooks.errors.empty());
  EXPECT_EQ(external.extPlayerPid, 0);
}

TEST_F(ScriptPlayer, StopEndsThePlayerAndWhatItStartedAndReapsIt) {
  // "stubborn" ignores SIGTERM, so only the SIGKILL after the grace ends it.
  for (const char* mode : {"wait", "stubborn"}) {
    SCOPED_TRACE(mode);
    std::filesystem::remove(logPath);
    setMode(mode);
    ASSERT_TRUE(startExternal(0));
    ASSERT_TRUE(recorded());
    const auto [own, child] = pids();
    const pid_t sleeper = child;
    ASSERT_EQ(own, external.extPlayerPid);
    ASSERT_TRUE(running(child));

    external.kill();
    EXPECT_EQ(external.extPlayerPid, 0);
    EXPECT_TRUE(reaped(own));
    EXPECT_TRUE(waitFor([sleeper] { return !running(sleeper); }));
    EXPECT_FALSE(external.alive());
  }
}

TEST_F(ScriptPlayer, AnEndByItselfIsNoticedAndLeavesNoZombie) {
  setMode("exit");
  ASSERT_TRUE(startExternal(0));
  const pid_t pid = external.extPlayerPid;
  player.playing = true;
  EXPECT_TRUE(waitFor([&] {
    player.followExternalPlayer(doc.song);
    return !player.playing;
  }));
  EXPECT_TRUE(player.endReached);
  EXPECT_EQ(external.extPlayerPid, 0);
  EXPECT_TRUE(reaped(pid));
}

// A player that failed was taken for one that played the song to its end, and nothing was said.
TEST_F(ScriptPlayer, AnEndWithAnErrorIsReportedWithTheLastLineOfItsStandardError) {
  struct Case {
    const char* what;
    std::string name, parms;
    bool debug;
    std::string text;  // empty: no report
  };
  const Case cases[] = {
      {"status and message", "/bin/sh",
       "-c 'echo first >&2; echo \"cannot write out.wav\" >&2; echo >&2; exit 3'", false,
       "The external player ended with status 3.\ncannot write out.wav"},
      {"silent failure", "/bin/false", "", false, "The external player ended with status 1."},
      {"a signal", "/bin/sh", "-c 'kill -SEGV $$'", false,
       "The external player was ended by signal 11 (Segmentation fault)."},
      {"stderr on our terminal", "/bin/sh", "-c 'exit 2'", true,
       "The external player ended with status 2."},
      {"a clean end", "/bin/true", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks.errors.clear();
    hooks.errorTexts.clear();
    external.extPlayerName = c.name;
    external.extPlayerParms = c.parms;
    external.extPlayerDebug = c.debug;
    ASSERT_TRUE(startExternal(0));
    player.playing = true;
    ASSERT_TRUE(waitFor([&] {
      player.followExternalPlayer(doc.song);
      return !player.playing;
    }));
    EXPECT_TRUE(player.endReached);
    EXPECT_EQ(external.extPlayerFailed, !c.text.empty());
    if (c.text.empty()) {
      EXPECT_TRUE(hooks.errors.empty());
    } else {
      EXPECT_EQ(hooks.errors, std::vector<int>{msgExtPlayerExited});
      EXPECT_EQ(hooks.errorTexts, std::vector<std::string>{c.text});
    }
  }
}

TEST_F(ScriptPlayer, APlayerThatCannotStartIsReportedWithTheReason) {
  external.extPlayerName = dir.path("no-such-player");
  EXPECT_FALSE(startExternal(0));
  EXPECT_TRUE(external.extPlayerFailed);
  ASSERT_EQ(hooks.errorTexts.size(), 1u);
  EXPECT_EQ(hooks.errorTexts[0], "Failed to start external player.\n" + external.extPlayerName +
                                     ": No such file or directory");
}

TEST_F(ScriptPlayer, PlayAndStopOfTheTransportRunTheRealPlayer) {
  player.setEngine(&player.systemEngine());
  player.useExtPlayer = true;
  player.start(doc.song, bar5);
  ASSERT_TRUE(player.playing);
  ASSERT_TRUE(recorded());
  const pid_t pid = external.extPlayerPid;
  EXPECT_EQ(arguments(), std::vector<std::string>{external.tempFile.tempFilePath});
  player.stop();
  EXPECT_FALSE(player.playing);
  EXPECT_EQ(external.extPlayerPid, 0);
  EXPECT_TRUE(reaped(pid));
}

}  // namespace
}  // namespace duzidu
