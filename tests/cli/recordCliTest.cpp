// duzidu-cli record against a JACK server of the test's own: a sender client plays a known
// phrase into the tool's input while it records onto a new track of a song with two tempo
// changes, and a receiver on the output hears the metronome and what thru sends on. The tool maps
// an input's frame to its time through JACK's clock, as the output maps due times to frames, so a
// take's times stray by as much as the server's frames swung from that clock: 0 on a quiet
// machine, tens of ms with a dummy driver on a loaded one. The tolerances grow by that swing.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "model/smfFile.h"
#include "model/song.h"
#include "model/timing.h"
#include "playback/systemInputs.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/jackReceiver.h"
#include "support/jackSender.h"
#include "support/jackServer.h"

extern char** environ;

namespace duzidu {
namespace {

using test::addEvent;
using test::runCli;
using Bytes = std::vector<uint8_t>;

const std::string cli = DUZIDU_CLI_PATH;
// How long a test waits for the tool's clicks: the sanitizer build starts in seconds on a
// loaded machine.
constexpr auto clickWait = std::chrono::seconds(30);

bool isClick(const Bytes& b) { return !b.empty() && (b[0] == 0x99 || b[0] == 0x89); }
bool isChannel0OrSysEx(const Bytes& b) {
  return !b.empty() && (b[0] == 0xF0 || (b[0] < 0xF0 && (b[0] & 0x0F) == 0));
}
bool isReset(const Bytes& b) {
  return b.size() == 3 && (b[0] & 0xF0) == 0xB0 && (b[1] == 120 || b[1] == 121) && b[2] == 0;
}

// 960 ticks per quarter: 120 bpm, 90 bpm from 1.0 s (tick 1920), 150 bpm from 2.333 s (tick
// 3840); a program on channel 2 on track 1.
void writeTempoSong(const std::string& path) {
  Song song;
  song.division = 960;
  addEvent(song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
  addEvent(song, 1920, 0, 0xFF, {0x0A, 0x2C, 0x2B}, 0x51);
  addEvent(song, 3840, 0, 0xFF, {0x06, 0x1A, 0x80}, 0x51);
  addEvent(song, 0, 1, 0xC1, {5});
  test::readySong(song);
  ASSERT_TRUE(saveSongFile(path, song));
}

// The phrase, by ms after its first message: notes, a controller sweep, pitch bends, a SysEx and
// a note still held when recording stops. It runs across both tempo changes.
struct PhraseMessage {
  uint32_t ms;
  Bytes bytes;
};
std::vector<PhraseMessage> phrase() {
  std::vector<PhraseMessage> p{{0, {0x90, 60, 100}}, {200, {0x80, 60, 0}}, {400, {0x90, 64, 80}}};
  for (int i = 0; i <= 8; ++i)
    p.push_back({500 + 40u * i, {0xB0, 1, static_cast<uint8_t>(std::min(127, i * 16))}});
  for (PhraseMessage m : std::vector<PhraseMessage>{{900, {0x80, 64, 0}},
                                                    {1100, {0xE0, 0x00, 0x40}},
                                                    {1150, {0xE0, 0x7F, 0x7F}},
                                                    {1200, {0xE0, 0x00, 0x40}},
                                                    {1500, {0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7}},
                                                    {1800, {0x90, 67, 90}},
                                                    {2300, {0x90, 67, 0}},
                                                    {2400, {0x90, 72, 110}}})
    p.push_back(m);
  return p;
}

pid_t spawnCli(const std::vector<std::string>& args, const std::string& errPath) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::string fileText(const std::string& path) {
  Bytes bytes = test::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

class RecordJack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "jackd (dummy driver) did not start";
    ASSERT_TRUE(receiver.open("receiver"));
    ASSERT_TRUE(sender.open("keyboard"));
    rate = sender.sampleRate();
    periodMs = 1000.0 * sender.periodFrames() / rate;
  }

  test::JackServer server;
  test::JackReceiver receiver;
  test::JackSender sender;
  test::TempDir dir;
  uint32_t rate = 0;
  double periodMs = 0;
};

TEST_F(RecordJack, InputsAreTheSendersNotTheReceiverAndInputPortChoosesOne) {
  test::JackSender pads;
  ASSERT_TRUE(pads.open("pads"));
  test::CliResult r = runCli(cli, {"ports", "--input", "--api", "jack"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "1 keyboard:midi_out\n2 pads:midi_out\n");
  for (auto [inputPort, number, chosen] :
       std::vector<std::tuple<std::string, int, std::string>>{{"", 0, "keyboard:midi_out"},
                                                              {"pads", 0, "pads:midi_out"},
                                                              {"absent", 0, "keyboard:midi_out"},
                                                              {"pads", 1, "keyboard:midi_out"}}) {
    std::unique_ptr<MidiIn> in = chooseInput(MidiApi::Jack, inputPort, number);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->name(), chosen) << inputPort << " " << number;
  }
  EXPECT_EQ(chooseInput(MidiApi::Jack, "", 3), nullptr);
}

TEST_F(RecordJack, APhrasePlayedInIsRecordedOnTimeThroughTwoTempoChangesAndThruSendsItOn) {
  const std::string in = dir.path("in.mid"), out = dir.path("out.mid"), err = dir.path("err");
  writeTempoSong(in);
  pid_t pid = spawnCli({"record", out, "--into", in, "--metronome", "--seconds", "5", "--api",
                        "jack", "--input", "1", "--port", "1"},
                       err);
  ASSERT_GT(pid, 0);

  // The song's start is the first click: the frame the tool's output put it on.
  uint64_t startFrame = 0;
  auto deadline = std::chrono::steady_clock::now() + clickWait;
  while (!startFrame && std::chrono::steady_clock::now() < deadline) {
    for (const test::ReceivedMessage& m : receiver.messages())
      if (m.bytes.size() == 3 && m.bytes[0] == 0x99 && m.bytes[2] > 0) {
        startFrame = m.frame;
        break;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!startFrame) kill(pid, SIGKILL);
  ASSERT_NE(startFrame, 0u) << "no click arrived: " << fileText(err);

  const std::vector<PhraseMessage> sent = phrase();
  const uint64_t origin = startFrame + rate * 3 / 10;  // 300 ms into the song
  std::vector<test::ScheduledMessage> schedule;
  for (const PhraseMessage& m : sent) schedule.push_back({origin + uint64_t{m.ms} * rate / 1000, m.bytes});
  sender.play(schedule);

  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << fileText(err);
  ASSERT_TRUE(sender.done());

  Song song;
  ASSERT_TRUE(loadSongFile(out, song));
  ASSERT_EQ(song.trackCount, 3) << "the take goes onto a new track";
  std::vector<const Event*> take;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (e->track == 2) take.push_back(e);
  // The held note ends at the stop, after everything else.
  ASSERT_EQ(take.size(), sent.size() + 1);
  EXPECT_EQ(take.back()->status, 0x80);
  EXPECT_EQ(take.back()->data()[0], 72);
  EXPECT_GT(take.back()->timeMs, 2700u + 300u);

  const double tickMs = 60000.0 / 90 / 960;  // the longest tick of the song
  for (size_t i = 0; i < sent.size(); ++i) {
    Bytes got{take[i]->status};
    got.insert(got.end(), take[i]->data(), take[i]->data() + take[i]->length);
    ASSERT_EQ(got, sent[i].bytes) << "message " << i;
    const double sentMs = 1000.0 * static_cast<double>(sender.sentFrames()[i] - startFrame) / rate;
    const double recordedMs = tickToMs(song, take[i]->tick);
    EXPECT_LE(std::abs(recordedMs - sentMs), periodMs + 2.0 + tickMs + receiver.frameClockSwingMs())
        << "message " << i << " sent at " << sentMs << " ms, recorded at " << recordedMs
        << "; the server's frames swung " << receiver.frameClockSwingMs() << " ms";
  }

  std::vector<Bytes> passed;
  for (const test::ReceivedMessage& m : receiver.messages())
    if (!isClick(m.bytes) && !isReset(m.bytes) && isChannel0OrSysEx(m.bytes))
      passed.push_back(m.bytes);
  std::vector<Bytes> expected;
  for (const PhraseMessage& m : sent) expected.push_back(m.bytes);
  EXPECT_EQ(passed, expected) << "thru sends every message on, in order";
}

// A new song counted in by one bar: the take's times start after the count-in. The song's start
// is the fifth click, the first after the bar of count-in (anchored on it, not on the first
// click: on a loaded machine the dummy driver's frames part from the wall clock by tens of ms
// over a bar).
TEST_F(RecordJack, ANewSongAfterACountInHoldsTheTakeFromItsStart) {
  const std::string out = dir.path("new.mid"), err = dir.path("err");
  pid_t pid = spawnCli({"record", out, "--count-in", "1", "--metronome", "--seconds", "2",
                        "--api", "jack", "--input", "1", "--port", "1"},
                       err);
  ASSERT_GT(pid, 0);
  uint64_t songStart = 0;
  auto deadline = std::chrono::steady_clock::now() + clickWait;
  while (!songStart && std::chrono::steady_clock::now() < deadline) {
    int clicks = 0;
    for (const test::ReceivedMessage& m : receiver.messages())
      if (m.bytes.size() == 3 && m.bytes[0] == 0x99 && m.bytes[2] > 0 && ++clicks == 5) {
        songStart = m.frame;
        break;
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!songStart) kill(pid, SIGKILL);
  ASSERT_NE(songStart, 0u) << "the song's first click never arrived (the receiver missed "
                            << receiver.missedPeriods() << " periods): " << fileText(err);
  const std::vector<PhraseMessage> sent{
      {300, {0x91, 60, 100}}, {700, {0x81, 60, 0}}, {900, {0xB1, 64, 127}}};
  std::vector<test::ScheduledMessage> schedule;
  for (const PhraseMessage& m : sent) schedule.push_back({songStart + uint64_t{m.ms} * rate / 1000, m.bytes});
  sender.play(schedule);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << fileText(err);
  ASSERT_TRUE(sender.done());

  Song song;
  ASSERT_TRUE(loadSongFile(out, song));
  EXPECT_EQ(song.division, 480);
  EXPECT_EQ(song.trackCount, 2);
  std::vector<const Event*> take;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (e->track == 1) take.push_back(e);
  ASSERT_EQ(take.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(take[i]->status, sent[i].bytes[0]) << i;
    const double sentMs = 1000.0 * (static_cast<double>(sender.sentFrames()[i]) -
                                    static_cast<double>(songStart)) / rate;
    EXPECT_LE(std::abs(tickToMs(song, take[i]->tick) - sentMs),
              periodMs + 2.0 + 1.0 + receiver.frameClockSwingMs())
        << "message " << i << " sent at " << sentMs << " ms; the server's frames swung "
        << receiver.frameClockSwingMs() << " ms";
  }
  EXPECT_EQ(songEndTick(song), take.back()->tick) << "the song ends with its take";
}

TEST_F(RecordJack, NoSuchInputIsAnErrorAndWritesNothing) {
  const std::string out = dir.path("out.mid");
  test::CliResult r = runCli(cli, {"record", out, "--api", "jack", "--input", "7", "--seconds", "1"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("no input 7"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The output is listed but does not open (the server has no room for its port): the tool said
// nothing, recorded without the clicks and thru asked for, and ended with 0.
TEST(RecordJackFull, AnOutputThatDoesNotOpenIsNamedAndNothingIsRecorded) {
  test::JackServer server(256, 48000, 4);  // the receiver, the sender, the tool's input
  ASSERT_TRUE(server.running()) << "jackd (dummy driver) did not start";
  test::JackReceiver receiver;
  test::JackSender sender;
  ASSERT_TRUE(receiver.open("receiver"));
  ASSERT_TRUE(sender.open("keyboard"));
  test::TempDir dir;
  const std::string out = dir.path("out.mid");
  test::CliResult r = runCli(cli, {"record", out, "--metronome", "--seconds", "1", "--api",
                                   "jack", "--input", "1", "--port", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("record: receiver:midi_in: the output could not be opened"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(RecordCli, BadArgumentsAreUsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"record"},
                                             {"record", "a.mid", "--seconds", "0"},
                                             {"record", "a.mid", "--count-in", "9"},
                                             {"record", "a.mid", "--input"},
                                             {"record", "a.mid", "b.mid"},
                                             {"record", "a.mid", "--loud"}}) {
    test::CliResult r = runCli(cli, args);
    EXPECT_EQ(r.exitCode, 2) << args.back();
    EXPECT_NE(r.err.find("usage: duzidu-cli record"), std::string::npos) << args.back();
  }
}

}  // namespace
}  // namespace duzidu
