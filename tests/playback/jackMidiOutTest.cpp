// Our JACK output against a JACK server of the test's own (dummy driver) and a receiver that
// records the frame of every message: a dense song arrives whole, in order, each message on its
// frame; the server's death is noticed.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/song.h"
#include "playback/jackMidiOut.h"
#include "playback/player.h"
#include "playback/systemOutputs.h"
#include "support/byteBuilder.h"
#include "support/jackReceiver.h"
#include "support/jackServer.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using Bytes = std::vector<uint8_t>;

class PlayJack : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.running()) << "jackd (dummy driver) did not start";
    ASSERT_TRUE(receiver.open("receiver"));
    ASSERT_EQ(player.startOutput(systemOutputs(MidiApi::Jack, "")), "");
    ASSERT_EQ(player.output.portCount, 1);
    ASSERT_TRUE(player.rtmidiReady);
    player.setEngine(&player.systemEngine());
  }
  void TearDown() override { player.stopOutput(); }
  // What a loaded machine adds to a message's place, in ms, measured: how far the server's frames
  // parted from its clock (the output maps due times to frames through that clock, and the dummy
  // driver falls behind it and catches up), and how late the playback thread handed a message
  // over (it then goes at once). Both are 0 on a quiet machine.
  double disturbanceMs() const { return receiver.frameClockSwingMs() + sentLateMs; }
  // A message's frame may be off by two periods (a correction of the output's frame mapping moves
  // the messages after it by about one) plus the disturbance.
  double frameTolerance() const {
    return 2.0 * receiver.periodFrames() + disturbanceMs() * receiver.sampleRate() / 1000.0;
  }
  // Delivers what is queued and closes the output.
  void closeOutput() {
    for (const OutputPort& port : player.output.outputPorts)
      if (const auto* jack = dynamic_cast<const JackMidiOut*>(port.out.get()))
        sentLateMs = std::max(sentLateMs, jack->sentLateMs());
    player.output.shutdown();
  }
  void playToTheEnd() {
    test::readySong(doc.song);
    player.start(doc.song, 0);
    player.waitForThread();
    closeOutput();
  }

  GlobalStateGuard state;
  Document& doc = state.doc;
  Player& player = doc.player();
  test::JackServer server;
  test::JackReceiver receiver;
  double sentLateMs = 0;
};

TEST_F(PlayJack, ADenseSongArrivesWholeInOrderAndEachMessageOnItsFrame) {
  // 96000 us per quarter at 96 ticks: a tick is a millisecond, so every due time is exact. Chords
  // of 12 notes every 10 ms on 4 channels, bursts of 48 messages due together.
  addEvent(doc.song, 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51);
  std::vector<std::pair<Bytes, uint32_t>> due;
  for (uint32_t ms = 10; ms < 1500; ms += 10)
    for (int channel = 0; channel < 4; ++channel)
      for (int key = 0; key < 12; ++key) {
        uint8_t status = static_cast<uint8_t>((ms / 10 % 2 ? 0x90 : 0x80) + channel);
        int note = 40 + key * 3 + channel;
        addEvent(doc.song, ms, channel + 1, status, {note, 64});
        due.push_back({{status, static_cast<uint8_t>(note), 64}, ms});
      }
  playToTheEnd();

  std::vector<test::ReceivedMessage> got = receiver.messages();
  // The resets, the song, the ends of the last chord's notes, the resets.
  ASSERT_EQ(got.size(), 32 + due.size() + 48 + 32);
  const double framesPerMs = receiver.sampleRate() / 1000.0;
  const test::ReceivedMessage& first = got[32];
  size_t offFrame = 0;
  for (size_t i = 0; i < due.size(); ++i) {
    const test::ReceivedMessage& m = got[32 + i];
    ASSERT_EQ(m.bytes, due[i].first) << "message " << i;
    double expected = (due[i].second - due[0].second) * framesPerMs;
    double error = std::fabs(static_cast<double>(m.frame - first.frame) - expected);
    EXPECT_LE(error, frameTolerance()) << "message " << i;
    // The spacing from the message before is the file's: a correction of the frame mapping moves
    // everything after it, but shows in one spacing only.
    if (i == 0) continue;
    double spacing = static_cast<double>(m.frame - got[32 + i - 1].frame);
    if (std::fabs(spacing - (due[i].second - due[i - 1].second) * framesPerMs) > 1.0) ++offFrame;
  }
  EXPECT_LE(offFrame, due.size() / 10) << "messages off their frame from the message before";
}

TEST_F(PlayJack, MetronomeClicksLandOnTheBeatsOfASevenEightBarWithATempoChange) {
  // 7/8 at division 96: eighths of 250 ms, of 125 ms from the fourth eighth on. One bar of
  // count-in at the start's tempo, then the bar's seven clicks; the song's note sounds on the
  // first beat after the count-in.
  addEvent(doc.song, 0, 0, 0xFF, {7, 3, 24, 8}, 0x58);
  addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
  addEvent(doc.song, 144, 0, 0xFF, {0x03, 0xD0, 0x90}, 0x51);
  addEvent(doc.song, 0, 1, 0x90, {60, 100});
  addEvent(doc.song, 336, 1, 0x80, {60, 0});
  player.metronome.mode = MetronomeMode::WhilePlaying;
  player.metronome.countInBars = 1;
  playToTheEnd();

  const std::vector<uint32_t> beatMs = {0,    250,  500,  750,  1000, 1250, 1500,  // count-in
                                        1750, 2000, 2250, 2500, 2625, 2750, 2875};
  std::vector<test::ReceivedMessage> clicks, notes;
  for (const test::ReceivedMessage& m : receiver.messages()) {
    if (m.bytes.size() == 3 && m.bytes[0] == 0x99 && m.bytes[2] > 0) clicks.push_back(m);
    if (m.bytes.size() == 3 && m.bytes[0] == 0x90) notes.push_back(m);
  }
  ASSERT_EQ(clicks.size(), beatMs.size());
  ASSERT_EQ(notes.size(), 1u);
  const double framesPerMs = receiver.sampleRate() / 1000.0;
  auto error = [&](const test::ReceivedMessage& m, uint32_t ms) {
    return std::fabs(static_cast<double>(m.frame - clicks[0].frame) - ms * framesPerMs);
  };
  for (size_t i = 0; i < beatMs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clicks[i].bytes[1], i % 7 == 0 ? 76 : 77) << "the first beat of a bar is accented";
    EXPECT_LE(error(clicks[i], beatMs[i]), frameTolerance());
  }
  EXPECT_LE(error(notes[0], 1750), frameTolerance());
  EXPECT_EQ(doc.song.eventCount, 5u) << "the clicks are not written into the song";
}

// Killing the JACK server left RtMidi's sender spinning and playback going on silently.
TEST_F(PlayJack, TheServerStoppingEndsPlaybackAndNamesThePort) {
  addEvent(doc.song, 0, 1, 0x90, {60, 1});
  addEvent(doc.song, 96 * 40, 1, 0x80, {60, 0});  // 20 s at 120 bpm
  test::readySong(doc.song);
  player.start(doc.song, 0);
  ASSERT_TRUE(player.playing);
  for (int i = 0; i < 1000 && receiver.count() < 33; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  server.kill();
  auto killed = std::chrono::steady_clock::now();
  for (int i = 0; i < 400 && player.playing; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(player.playing);
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(1));
  player.waitForThread();
  EXPECT_FALSE(player.endReached);
  EXPECT_TRUE(player.reportLostOutput());
  EXPECT_EQ(state.hooks.errorTexts,
            std::vector<std::string>{"receiver:midi_in: The JACK server stopped: playback ended."});
  auto closing = std::chrono::steady_clock::now();
  player.output.shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(500));
}

// The receiver's log as "STATUS DATA..." texts, the resets left out.
std::vector<std::string> texts(const std::vector<test::ReceivedMessage>& messages) {
  std::vector<std::string> lines;
  for (const auto& m : messages) {
    if ((m.bytes[0] & 0xF0) == 0xB0 && (m.bytes[1] == 120 || m.bytes[1] == 121)) continue;
    std::string line;
    char hex[4];
    for (size_t b = 0; b < m.bytes.size(); ++b) {
      std::snprintf(hex, sizeof hex, b ? " %02X" : "%02X", m.bytes[b]);
      line += hex;
    }
    lines.push_back(line);
  }
  return lines;
}

// Every Note On the receiver got was ended by a later Note Off (or On with velocity 0).
void expectEveryNoteEnded(const std::vector<test::ReceivedMessage>& messages) {
  int sounding[16][128] = {};
  for (const auto& m : messages) {
    uint8_t kind = m.bytes[0] & 0xF0, channel = m.bytes[0] & 0x0F;
    if (kind == 0x90 && m.bytes[2] > 0) ++sounding[channel][m.bytes[1]];
    if (kind == 0x80 || (kind == 0x90 && m.bytes[2] == 0))
      sounding[channel][m.bytes[1]] = 0;
  }
  for (int channel = 0; channel < 16; ++channel)
    for (int key = 0; key < 128; ++key)
      EXPECT_EQ(sounding[channel][key], 0) << "channel " << channel << " key " << key;
}

// A loop of two 4/4 bars (500 ms each) played three times: every pass arrives whole
// and in order, the note held over the seam is ended before the range starts again, and each
// pass starts one loop length after the one before.
TEST_F(PlayJack, ATwoBarLoopPlayedThreeTimesArrivesWholeWithEveryNoteEndedAtTheSeam) {
  addEvent(doc.song, 0, 1, 0xC0, {4});
  const uint32_t bar = 4 * 96;
  addEvent(doc.song, 0, 0, 0xFF, {0x01, 0xE8, 0x48}, 0x51);  // 125,000 us a quarter
  for (uint32_t beat = 0; beat < 8; ++beat) {
    addEvent(doc.song, bar + beat * 96, 1, 0x90, {60 + static_cast<int>(beat), 100});
    if (beat < 7) addEvent(doc.song, bar + beat * 96 + 48, 1, 0x80, {60 + static_cast<int>(beat), 0});
  }
  addEvent(doc.song, 3 * bar + 10, 1, 0x80, {67, 0});  // after the range: the seam ends it
  test::readySong(doc.song);
  player.start(doc.song, bar, {bar, 3 * bar, true});
  // Three passes of 1 s, then a stop within the fourth.
  std::this_thread::sleep_for(std::chrono::milliseconds(3150));
  player.stop();
  closeOutput();
  std::vector<test::ReceivedMessage> got = receiver.messages();
  std::vector<std::string> lines = texts(got);
  std::vector<std::string> pass = {"C0 04"};
  for (int beat = 0; beat < 8; ++beat) {
    char on[16], off[16];
    std::snprintf(on, sizeof on, "90 %02X 64", 60 + beat);
    std::snprintf(off, sizeof off, "80 %02X 00", 60 + beat);
    pass.push_back(on);
    pass.push_back(off);
  }
  ASSERT_GE(lines.size(), 3 * pass.size()) << ::testing::PrintToString(lines);
  for (size_t i = 0; i < 3 * pass.size(); ++i)
    EXPECT_EQ(lines[i], pass[i % pass.size()]) << "message " << i;
  // The passes start 1 s apart, within a period plus 10 ms, plus the disturbance.
  std::vector<uint64_t> starts;
  for (const auto& m : got)
    if (m.bytes == Bytes{0x90, 60, 100}) starts.push_back(m.frame);
  ASSERT_GE(starts.size(), 3u);
  const double rate = receiver.sampleRate();
  for (size_t i = 1; i < 3; ++i) {
    double apartMs = 1000.0 * static_cast<double>(starts[i] - starts[i - 1]) / rate;
    EXPECT_NEAR(apartMs, 1000.0,
                1000.0 * receiver.periodFrames() / rate + 10 + disturbanceMs())
        << "pass " << i;
  }
  expectEveryNoteEnded(got);
}

// Stop while a chord is held and the pedal down: the log has an off for every on, and the pedal
// is lifted.
TEST_F(PlayJack, StopWithAHeldChordAndThePedalDownLeavesNoNoteOn) {
  addEvent(doc.song, 0, 1, 0xB0, {64, 127});
  for (int key : {60, 64, 67}) addEvent(doc.song, 0, 1, 0x90, {key, 90});
  addEvent(doc.song, 0, 2, 0x91, {36, 90});
  addEvent(doc.song, 96 * 40, 1, 0x80, {60, 0});
  test::readySong(doc.song);
  player.start(doc.song, 0);
  for (int i = 0; i < 1000 && receiver.count() < 37; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  player.stop();
  player.output.shutdown();
  std::vector<test::ReceivedMessage> got = receiver.messages();
  expectEveryNoteEnded(got);
  std::vector<std::string> lines = texts(got);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "B0 40 00"), lines.end());
}

// A chase from the middle of the song: the bank goes before its program, the bend range's RPN
// entries in their order before the bend, so each takes effect.
TEST_F(PlayJack, AChaseFromMidSongSendsBanksRpnAndBendInTheOrderThatTakesEffect) {
  addEvent(doc.song, 0, 1, 0xB0, {0, 1});
  addEvent(doc.song, 0, 1, 0xB0, {32, 2});
  addEvent(doc.song, 0, 1, 0xC0, {10});
  addEvent(doc.song, 10, 1, 0xB0, {101, 0});
  addEvent(doc.song, 10, 1, 0xB0, {100, 0});
  addEvent(doc.song, 10, 1, 0xB0, {6, 12});
  addEvent(doc.song, 10, 1, 0xB0, {38, 0});
  addEvent(doc.song, 20, 1, 0xE0, {0, 80});
  addEvent(doc.song, 30, 1, 0xB0, {7, 90});
  addEvent(doc.song, 200, 1, 0x90, {60, 100});
  addEvent(doc.song, 300, 1, 0x80, {60, 0});
  test::readySong(doc.song);
  player.start(doc.song, 100);
  player.waitForThread();
  player.output.shutdown();
  EXPECT_EQ(texts(receiver.messages()),
            (std::vector<std::string>{"B0 00 01", "B0 20 02", "C0 0A", "B0 65 00", "B0 64 00",
                                      "B0 06 0C", "B0 26 00", "E0 00 50", "B0 07 5A", "90 3C 64",
                                      "80 3C 00"}));
}

}  // namespace
}  // namespace duzidu
