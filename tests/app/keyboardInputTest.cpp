#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/keyboardInput.h"
#include "app/recordCommand.h"
#include "playback/builtinSynth.h"
#include "playback/synthOutput.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/jackServer.h"
#include "tracks/trackSummary.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

class FakeKeyboard : public MidiIn {
 public:
  std::string name() const override { return "keys A:out"; }
  bool open(const std::string&, MidiReceiver receiver) override {
    receiver_ = std::move(receiver);
    return true;
  }
  void close() override { receiver_ = nullptr; }
  void play(std::vector<uint8_t> bytes) {
    if (receiver_) receiver_({std::chrono::steady_clock::now(), bytes.data(), bytes.size()});
  }

 private:
  MidiReceiver receiver_;
};

// Thru's output; it goes with the input, so what it saw is kept outside it.
class LoggingOut : public MidiOut {
 public:
  explicit LoggingOut(bool& closed) : closed(closed) {}
  std::string name() const override { return "synth:in"; }
  bool open(const std::string& portName) override {
    opened = portName;
    return true;
  }
  void close() override { closed = true; }
  bool send(const MidiBytes* messages, size_t count, MidiTime) override {
    for (size_t i = 0; i < count; ++i)
      sent.emplace_back(messages[i].bytes, messages[i].bytes + messages[i].length);
    return true;
  }
  std::string opened;
  bool& closed;
  std::vector<std::vector<uint8_t>> sent;
};

TEST(KeyboardInput, ThruAlwaysGetsWhatIsPlayedAndStepModeOnlyWhileItWantsIt) {
  KeyboardInput input;
  auto keyboard = std::make_unique<FakeKeyboard>();
  FakeKeyboard* keys = keyboard.get();
  bool thruClosed = false;
  auto out = std::make_unique<LoggingOut>(thruClosed);
  LoggingOut* thruOut = out.get();
  ASSERT_TRUE(input.open(std::move(keyboard), std::move(out)));
  EXPECT_EQ(thruOut->opened, "DIZova thru");
  EXPECT_EQ(input.input.name(), "keys A:out");
  input.input.thru.setChannel(3);

  keys->play({0x90, 60, 100});
  input.wantArrivals(true);
  keys->play({0x91, 62, 90});
  input.wantArrivals(false);
  keys->play({0x92, 64, 80});

  // Thru rewrote each to the track's channel; the window got only the one played in step mode.
  ASSERT_EQ(thruOut->sent.size(), 3u);
  EXPECT_EQ(thruOut->sent[1], (std::vector<uint8_t>{0x93, 62, 90}));
  TimedMessage message;
  ASSERT_TRUE(input.nextArrival(message));
  EXPECT_EQ(message.bytes, (std::vector<uint8_t>{0x91, 62, 90}));
  EXPECT_FALSE(input.nextArrival(message));

  input.close();
  EXPECT_TRUE(thruClosed);
  EXPECT_EQ(input.input.thru.attached(), nullptr);
  EXPECT_FALSE(input.isOpen());
}

TEST(KeyboardInput, ATakeGoesToTheCurrentTrackOrANewOneOnTheChannelThruUses) {
  GlobalStateGuard state;
  Document& doc = state.doc;
  InputSettings settings;
  // No tracks yet: a new one.
  EXPECT_EQ(recordOptions(doc, settings).track, -1);
  test::addEvent(doc.song, 0, 1, 0xC4, {3});
  test::readySong(doc.song);
  markTrackSummaryStale(doc);  // as every edit does
  doc.currentTrack = 1;
  RecordOptions options = recordOptions(doc, settings);
  EXPECT_EQ(options.track, 1);
  EXPECT_EQ(options.channel, 4);
  EXPECT_EQ(options.mode, RecordMode::Merge);
  settings.thruToTrackChannel = false;
  settings.recordMode = RecordMode::ReplaceRange;
  options = recordOptions(doc, settings);
  EXPECT_EQ(options.channel, -1);
  EXPECT_EQ(options.mode, RecordMode::ReplaceRange);

  // Record needs an open input and a song no other recording holds.
  KeyboardInput input;
  EXPECT_FALSE(recordEnabled(doc, input));
  ASSERT_TRUE(input.open(std::make_unique<FakeKeyboard>(), nullptr));
  EXPECT_TRUE(recordEnabled(doc, input));
  Document other;
  input.recording = &other;
  EXPECT_FALSE(recordEnabled(doc, input));
  EXPECT_EQ(endRecording(doc, input), 0);  // not this song's take
  EXPECT_EQ(input.recording, &other);
  input.recording = nullptr;
}

bool waitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 600 && !done(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

// Port 1 is the built-in synthesizer: thru reaches it (it used to go nowhere) through its queue,
// played by the audio thread of a driver that calls back (JACK, a server of the test's own standing
// in for a sound card), or at once where the driver renders by itself ("file"). Once the outputs
// are set up anew, thru leaves the closed synthesizer for the new one.
TEST(KeyboardInput, ThruPlaysTheBuiltinSynthesizerOnPortOne) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  GlobalStateGuard state;
  test::JackServer server;
  test::TempDir dir;
  struct Case {
    const char* driver;
    bool queued;
  } cases[] = {{"jack", true}, {"file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    if (c.queued && !server.running()) {
      ADD_FAILURE() << "no JACK server of the test's own";
      continue;
    }
    SynthSettings settings;
    settings.audioDriver = c.driver;
    settings.audioOptions = {{"audio.file.name", dir.path("thru.wav")}};
    auto synthOutputs = [&](std::shared_ptr<BuiltinSynth>& synth) {
      synth = std::make_shared<BuiltinSynth>();
      EXPECT_TRUE(synth->prepareLive(settings));
      OutputChoice choice;
      choice.outputs.push_back(std::make_unique<SynthMidiOut>(synth));
      return choice;
    };
    Player player;
    std::shared_ptr<BuiltinSynth> first, second;
    ASSERT_EQ(player.startOutput(synthOutputs(first)), "");
    KeyboardInput input;
    auto keyboard = std::make_unique<FakeKeyboard>();
    FakeKeyboard* keys = keyboard.get();
    ASSERT_TRUE(input.open(std::move(keyboard), nullptr));
    input.followOutput(player);
    ASSERT_NE(input.input.thruOutput(), nullptr);
    // Started by thru: the keyboard sounds before any song has played.
    EXPECT_TRUE(first->liveRunning());
    EXPECT_EQ(first->queueDrainedByAudio(), c.queued);
    input.input.thru.setChannel(3);
    keys->play({0xB0, 7, 33});
    EXPECT_TRUE(waitFor([&] { return first->controller(3, 7) == 33; }));
    keys->play({0x90, 60, 100});
    EXPECT_TRUE(waitFor([&] { return first->activeVoices() > 0; }));

    player.stopOutput();
    keys->play({0xB0, 7, 44});  // into a synthesizer that plays no more: dropped
    ASSERT_EQ(player.startOutput(synthOutputs(second)), "");
    input.followOutput(player);
    keys->play({0xB0, 7, 55});
    EXPECT_TRUE(waitFor([&] { return second->controller(3, 7) == 55; }));
    EXPECT_FALSE(first->liveRunning());
    input.close();
    player.stopOutput();
  }
}

}  // namespace
}  // namespace duzidu
