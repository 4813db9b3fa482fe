// duzidu-cli ports and play against a real MIDI server: a JACK server of the test's own with the
// dummy driver, or the ALSA sequencer where the machine has one, and a receiver client that
// records what arrives.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "model/smfFile.h"
#include "model/song.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/alsaReceiver.h"
#include "support/cliRunner.h"
#include "support/jackReceiver.h"
#include "support/jackServer.h"

extern char** environ;

namespace duzidu {
namespace {

using test::addEvent;
using test::runCli;
using Bytes = std::vector<uint8_t>;

const std::string cli = DUZIDU_CLI_PATH;
// How long a test waits for the tool's first notes: the sanitizer build starts in seconds on a
// loaded machine.
constexpr auto firstNotesWait = std::chrono::seconds(30);

bool isReset(const Bytes& b) {
  return b.size() == 3 && (b[0] & 0xF0) == 0xB0 && (b[1] == 120 || b[1] == 121) && b[2] == 0;
}

// Four tracks at 96 ticks per quarter: programs, controllers and a SysEx before bar 2, a tempo
// change in bar 3, a muted track 3, and notes from bar 2 on.
void writeSong(const std::string& path) {
  Song song;
  addEvent(song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);    // 120 bpm
  addEvent(song, 768, 0, 0xFF, {0x06, 0x1A, 0x80}, 0x51);  // 150 bpm from bar 3
  addEvent(song, 0, 1, 0xC0, {10});
  addEvent(song, 0, 2, 0xC1, {20});
  addEvent(song, 0, 3, 0xC2, {30});
  addEvent(song, 10, 1, 0xB0, {7, 100});
  addEvent(song, 20, 1, 0xB0, {7, 90});
  addEvent(song, 30, 1, 0xB0, {10, 30});
  addEvent(song, 40, 1, 0xF0, {0x7E, 0x7F, 0x09, 0x01, 0xF7});
  addEvent(song, 100, 1, 0x90, {50, 100});  // before the start: never sent
  addEvent(song, 200, 1, 0x80, {50, 0});
  for (uint32_t tick = 384; tick < 1152; tick += 48) {
    addEvent(song, tick, 1, 0x90, {60 + int(tick / 48 % 12), 100});
    addEvent(song, tick + 40, 1, 0x80, {60 + int(tick / 48 % 12), 0});
    addEvent(song, tick, 3, 0x92, {70, 100});
    if (tick % 96 == 0) addEvent(song, tick, 2, 0x91, {40, 90});
    if (tick % 96 == 0) addEvent(song, tick + 90, 2, 0x81, {40, 0});
    addEvent(song, tick + 24, 4, 0x99, {42, 80});
  }
  test::readySong(song);
  ASSERT_TRUE(saveSongFile(path, song));
}

// The messages a player should send from `startTick` on, with their due times in ms.
struct Due {
  Bytes bytes;
  uint32_t ms;
};
std::vector<Due> timedMessages(const std::string& path, uint32_t startTick, int mutedTrack) {
  Song song;
  EXPECT_TRUE(loadSongFile(path, song));
  std::vector<Due> out;
  for (Event* e = song.firstEvent; e; e = e->next()) {
    if (e->tick < startTick || e->track == mutedTrack || e->status >= 0xF0) continue;
    Bytes bytes{e->status};
    bytes.insert(bytes.end(), e->data(), e->data() + e->length);
    out.push_back({bytes, e->timeMs});
  }
  return out;
}

pid_t spawnCli(const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Played from bar 2 with track 3 muted: resets, the chase, every later message in order and on
// time (relative to the first timed one, within 20 ms plus one period plus `stallMs`, what the
// server measurably fell behind its clock meanwhile), resets. Time is the wall
// clock of the receiver's period (JACK's time of the period's start, which the receiver's own
// lateness in running does not move): on a loaded machine the dummy driver's frames fall behind
// it and catch up in bursts, and its periods run late by 10 ms and more.
void checkPlayFromBar(const std::vector<test::ReceivedMessage>& got, const std::string& song,
                      double periodMs, double stallMs = 0) {
  ASSERT_GE(got.size(), 64u);
  for (size_t i = 0; i < 32; ++i) {
    EXPECT_TRUE(isReset(got[i].bytes)) << i;
    EXPECT_TRUE(isReset(got[got.size() - 32 + i].bytes)) << i;
  }
  std::vector<Bytes> chased;
  for (size_t i = 32; i < 37; ++i) chased.push_back(got[i].bytes);
  EXPECT_EQ(chased, (std::vector<Bytes>{{0xC0, 10}, {0xC1, 20}, {0xB0, 7, 90}, {0xB0, 10, 30},
                                        {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}));

  std::vector<Due> due = timedMessages(song, 384, 3);
  // After the song, the drum note it never ends is ended.
  ASSERT_EQ(got.size(), 32 + 5 + due.size() + 1 + 32);
  EXPECT_EQ(got[got.size() - 33].bytes, (Bytes{0x89, 42, 0}));
  const test::ReceivedMessage* first = &got[37];
  for (size_t i = 0; i < due.size(); ++i) {
    const test::ReceivedMessage& m = got[37 + i];
    ASSERT_EQ(m.bytes, due[i].bytes) << "message " << i;
    double late =
        (static_cast<double>(m.arrivalMicros()) - static_cast<double>(first->arrivalMicros())) /
            1000.0 -
        (due[i].ms - due[0].ms);
    EXPECT_LE(std::abs(late), 20.0 + periodMs + stallMs) << "message " << i;
  }
}

void writePauseSong(const std::string& path) {
  Song s;
  addEvent(s, 0, 1, 0x90, {60, 100});
  addEvent(s, 96 * 40, 1, 0x80, {60, 0});  // 20 s later
  test::readySong(s);
  ASSERT_TRUE(saveSongFile(path, s));
}

// SIGINT once the first note has arrived: exit 130, and the resets within 100 ms plus a period.
template <class Receiver>
void checkSigintDuringPause(Receiver& receiver, const std::vector<std::string>& args,
                            double periodMs) {
  pid_t pid = spawnCli(args);
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + firstNotesWait;
  while (receiver.count() < 33 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto signalled = std::chrono::steady_clock::now();
  kill(pid, receiver.count() < 33 ? SIGKILL : SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_GE(receiver.count(), 33u) << "the first note never arrived";
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));

  std::vector<test::ReceivedMessage> got = receiver.messages();
  ASSERT_EQ(got.size(), 32u + 1 + 1 + 32);
  EXPECT_EQ(got[32].bytes, (Bytes{0x90, 60, 100}));
  EXPECT_EQ(got[33].bytes, (Bytes{0x80, 60, 0}));  // the held note ends with the stop
  for (size_t i = 34; i < got.size(); ++i) EXPECT_TRUE(isReset(got[i].bytes));
  double stopMs = (static_cast<double>(got[33].micros) -
                   std::chrono::duration_cast<std::chrono::microseconds>(signalled.time_since_epoch())
                       .count()) /
                  1000.0;
  EXPECT_LE(stopMs, 100.0 + periodMs);
}

class PlayJack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "jackd (dummy driver) did not start";
    ASSERT_TRUE(receiver.open("receiver"));
    periodMs = 1000.0 * receiver.periodFrames() / receiver.sampleRate();
  }

  test::JackServer server;
  test::JackReceiver receiver;
  test::TempDir dir;
  double periodMs = 0;
};

TEST_F(PlayJack, PortsListsTheReceiver) {
  test::CliResult r = runCli(cli, {"ports", "--api", "jack"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "1 receiver:midi_in\n");
  EXPECT_NE(r.err.find("JACK"), std::string::npos);
}

TEST_F(PlayJack, PlayFromABarSendsTheChaseFirstThenEveryNoteOnTime) {
  std::string song = dir.path("song.mid");
  writeSong(song);
  test::CliResult r = runCli(cli, {"play", song, "--from", "2:1:0", "--mute", "3", "--api", "jack"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  checkPlayFromBar(receiver.messages(), song, periodMs, receiver.frameClockSwingMs());
}

TEST_F(PlayJack, MetronomeAndCountInClickOnChannelTenBesideTheSong) {
  std::string song = dir.path("beat.mid");
  Song s;
  addEvent(s, 0, 1, 0x90, {60, 100});
  addEvent(s, 192, 1, 0x80, {60, 0});  // two beats of 500 ms
  test::readySong(s);
  ASSERT_TRUE(saveSongFile(song, s));
  test::CliResult r =
      runCli(cli, {"play", song, "--metronome", "--count-in", "1", "--api", "jack"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // A bar of four counted in, then the song's two beats with the note on the first of them.
  std::vector<std::string> order;
  for (const test::ReceivedMessage& m : receiver.messages()) {
    if (m.bytes[0] == 0x99 && m.bytes[2] > 0) order.push_back(m.bytes[1] == 76 ? "A" : "b");
    if (m.bytes[0] == 0x90) order.push_back("note");
  }
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "b", "b", "A", "note", "b"}));
}

TEST_F(PlayJack, SigintDuringAPauseStopsWithTheResets) {
  std::string song = dir.path("pause.mid");
  writePauseSong(song);
  checkSigintDuringPause(receiver, {"play", song, "--api", "jack"}, periodMs);
}

// --loop plays the range again and again until Ctrl-C, which is its ordinary end: exit 0, and the
// note held over the seam is ended at each seam and at the stop.
TEST_F(PlayJack, LoopRepeatsTheRangeUntilSigintThenEndsItsNotesAndExits0) {
  std::string path = dir.path("loop.mid");
  Song song;
  addEvent(song, 0, 0, 0xFF, {0x01, 0xE8, 0x48}, 0x51);  // a bar of 4/4 is 500 ms
  addEvent(song, 384, 1, 0x90, {60, 100});
  addEvent(song, 384 + 96, 1, 0x90, {62, 100});  // ended after the range only
  addEvent(song, 384 + 192, 1, 0x80, {60, 0});
  addEvent(song, 1000, 1, 0x80, {62, 0});
  test::readySong(song);
  ASSERT_TRUE(saveSongFile(path, song));
  pid_t pid = spawnCli({"play", path, "--from", "2:1:0", "--thru", "3:1:0", "--loop", "--api",
                        "jack"});
  ASSERT_GT(pid, 0);
  // Resets, then per pass: 60 on, 62 on, 60 off, and the seam's 62 off.
  auto deadline = std::chrono::steady_clock::now() + firstNotesWait;
  while (receiver.count() < 32 + 3 * 4 + 2 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  kill(pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<Bytes> played;
  for (const auto& m : receiver.messages())
    if (!isReset(m.bytes)) played.push_back(m.bytes);
  ASSERT_GE(played.size(), 14u);
  const std::vector<Bytes> pass = {{0x90, 60, 100}, {0x90, 62, 100}, {0x80, 60, 0}, {0x80, 62, 0}};
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(played[i], pass[i % 4]) << "message " << i;
  int sounding[128] = {};
  for (const Bytes& b : played) sounding[b[1]] += b[0] == 0x90 ? 1 : -1;
  for (int key = 0; key < 128; ++key) EXPECT_LE(sounding[key], 0) << key;
}

// The port is listed but does not open (the server has no room for our port): the tool named
// no port and no reason.
TEST(PlayJackFull, APortThatDoesNotOpenIsNamedWithTheReason) {
  test::JackServer server(256, 48000, 2);  // room for the receiver's port only
  ASSERT_TRUE(server.running()) << "jackd (dummy driver) did not start";
  test::JackReceiver receiver;
  ASSERT_TRUE(receiver.open("receiver"));
  test::TempDir dir;
  const std::string song = dir.path("song.mid");
  writeSong(song);
  test::CliResult r = runCli(cli, {"play", song, "--api", "jack"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("play: receiver:midi_in: the output could not be opened"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(receiver.count(), 0u);
}

TEST(PlayOptions, ThruAndLoopAreCheckedBeforeAnythingPlays) {
  test::TempDir dir;
  std::string song = dir.path("song.mid");
  writeSong(song);
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"play", song, "--from", "3:1:0", "--thru", "2:1:0"}, "--thru must come after --from"},
      {{"play", song, "--thru", "x"}, "--thru: not a position"},
      {{"play", song, "--loop", "--player", "true"}, "not --player"},
  };
  for (const auto& [args, message] : cases) {
    test::CliResult r = runCli(cli, args);
    EXPECT_EQ(r.exitCode, 2) << message;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
}

// Killing the JACK server during play left the tool spinning in its sender; only SIGKILL ended it.
TEST_F(PlayJack, TheServerStoppingDuringPlayEndsTheToolWithExit1) {
  std::string song = dir.path("pause.mid");
  writePauseSong(song);
  pid_t pid = spawnCli({"play", song, "--api", "jack"});
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + firstNotesWait;
  while (receiver.count() < 33 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(receiver.count(), 33u) << "the first note never arrived";
  server.kill();
  auto killed = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() - killed < std::chrono::seconds(5))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  auto took = std::chrono::steady_clock::now() - killed;
  if (ended == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  ASSERT_EQ(ended, pid) << "the tool went on after the server stopped";
  EXPECT_LT(took, std::chrono::seconds(1));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// The same through the ALSA sequencer, to the receiver's port as `ports` numbers it.
class PlayAlsa : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/dev/snd/seq"))
      GTEST_SKIP() << "no ALSA sequencer (/dev/snd/seq) on this machine";
    ASSERT_TRUE(receiver.open("duzidu-receiver"));
    test::CliResult r = runCli(cli, {"ports", "--api", "alsa"});
    size_t at = r.out.find("duzidu-receiver:midi_in");
    ASSERT_NE(at, std::string::npos) << r.out;
    size_t line = r.out.rfind('\n', at);
    port = r.out.substr(line == std::string::npos ? 0 : line + 1);
    port = port.substr(0, port.find(' '));
  }

  test::AlsaReceiver receiver;
  test::TempDir dir;
  std::string port;
};

TEST_F(PlayAlsa, PlayFromABarSendsTheChaseFirstThenEveryNoteOnTime) {
  std::string song = dir.path("song.mid");
  writeSong(song);
  test::CliResult r = runCli(
      cli, {"play", song, "--from", "2:1:0", "--mute", "3", "--api", "alsa", "--port", port});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  checkPlayFromBar(receiver.messages(), song, 0);
}

TEST_F(PlayAlsa, SigintDuringAPauseStopsWithTheResets) {
  std::string song = dir.path("pause.mid");
  writePauseSong(song);
  checkSigintDuringPause(receiver, {"play", song, "--api", "alsa", "--port", port}, 0);
}

// A song of one note, for the tests of the tool's own refusals and its external player.
bool writeOneNoteSong(const std::string& path) {
  Song s;
  addEvent(s, 0, 0, 0x90, {60, 100});
  test::readySong(s);
  return saveSongFile(path, s);
}

TEST(PlayCli, ThroughAPlayerWaitsForItsEndAndSigtermEndsIt) {
  test::TempDir dir;
  std::string song = dir.path("s.mid");
  ASSERT_TRUE(writeOneNoteSong(song));
  // The temporary file comes last: sh takes it as $0.
  test::CliResult r = runCli(cli, {"play", song, "--player", "/bin/sh", "--player-args",
                                   "-c 'test -s \"$0\"'"});
  EXPECT_EQ(r.exitCode, 0) << r.err;

  // The signal goes only once the player runs: on a loaded machine the tool may take longer to
  // start than any fixed wait, and a SIGTERM before its handler is in place ends it as 143 anyway
  // but without stopping the player.
  std::string started = dir.path("started");
  pid_t pid = spawnCli({"play", song, "--player", "/bin/sh", "--player-args",
                        "-c 'touch \"" + started + "\"; sleep 30'"});
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 1000 && access(started.c_str(), F_OK) != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(access(started.c_str(), F_OK), 0) << "the player did not start";
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 143);
}

// `play --player /bin/false` exited 0 without a word.
TEST(PlayCli, APlayerThatFailsOrCannotStartFailsThePlay) {
  test::TempDir dir;
  std::string song = dir.path("s.mid");
  ASSERT_TRUE(writeOneNoteSong(song));
  test::CliResult r = runCli(cli, {"play", song, "--player", "/bin/false"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("ended with status 1"), std::string::npos) << r.err;
  r = runCli(cli, {"play", song, "--player", "/bin/sh", "--player-args",
                   "-c 'echo \"out.wav: Permission denied\" >&2; exit 1'"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("out.wav: Permission denied"), std::string::npos) << r.err;
  r = runCli(cli, {"play", song, "--player", dir.path("no-such-player")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

TEST(PlayCli, WithoutPortOrPlayerItSaysSoAndFails) {
  if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has a sequencer";
  test::TempDir dir;
  std::string song = dir.path("s.mid");
  ASSERT_TRUE(writeOneNoteSong(song));
  setenv("JACK_DEFAULT_SERVER", "duzidu-test-no-such-server", 1);
  test::CliResult r = runCli(cli, {"play", song});
  unsetenv("JACK_DEFAULT_SERVER");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no MIDI output port"), std::string::npos) << r.err;
  r = runCli(cli, {"ports"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("No MIDI system found"), std::string::npos);

  EXPECT_EQ(runCli(cli, {"play", song, "--port", "0"}).exitCode, 2);
  EXPECT_EQ(runCli(cli, {"play", song, "--player-args", "x"}).exitCode, 2);
  EXPECT_EQ(runCli(cli, {"play", song, "--mute", "7"}).exitCode, 2);
  EXPECT_EQ(runCli(cli, {"play", song, "--count-in", "5"}).exitCode, 2);
  EXPECT_EQ(runCli(cli, {"play", song, "--count-in"}).exitCode, 2);
  EXPECT_EQ(runCli(cli, {"play", song, "--metronome", "--player", "true"}).exitCode, 2);
}

// play with every track muted, or from past the last event, exited 1 without a word.
TEST(PlayCli, NothingToPlaySaysWhyAndFails) {
  test::TempDir dir;
  std::string song = dir.path("s.mid");
  {
    Song s;
    addEvent(s, 0, 0, 0x90, {60, 100});
    addEvent(s, 96, 0, 0x80, {60, 0});
    test::readySong(s);
    ASSERT_TRUE(saveSongFile(song, s));
  }
  test::CliResult r = runCli(cli, {"play", song, "--mute", "0"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "play: nothing to play: every track is muted\n");
  r = runCli(cli, {"play", song, "--from", "t97"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "play: nothing to play: --from lies after the song's last event, at 1:02:0000 (tick "
            "96)\n");
}

}  // namespace
}  // namespace duzidu
