/*
 * Runs the built-in synthesizer as a live output, with FluidSynth's file driver writing the audio
 * into a temporary working folder. The fixture skips when no sound font is found, moves into the
 * temporary folder and sets the editor profile's AudioDriver to "file". TearDown moves back only
 * when SetUp got as far as saving the previous folder. The first test starts the player on the
 * single output offered when there is no MIDI system, plays two notes to the end and checks the
 * written WAV. The second checks that profile keys can leave the output list empty.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "model/song.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "playback/synthOutput.h"
#include "playback/systemOutputs.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"
#include "support/wavFile.h"

namespace duzidu {
namespace {

using test::addEvent;

// FluidSynth's "file" audio driver stands in for a sound card: it renders in real time into
// "fluidsynth.wav" in the working folder, here a fresh one.
class LiveSynth : public ::testing::Test {
 protected:
  void SetUp() override {
    if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.dir());
    state.memoryProfile.write(profileAppEditor, "AudioDriver", "file");
  }
  void TearDown() override {
    if (!previous.empty()) std::filesystem::current_path(previous);
  }
  std::filesystem::path previous;
  test::TempDir dir;
  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(LiveSynth, IsPortOneWhenTheSystemOffersNoneAndPlaysTheSong) {
  // With MidiApi::None there are no system ports, so the built-in synthesizer is the only output
  // offered and becomes port one.
  OutputChoice outputs = systemOutputs(MidiApi::None, "");
  ASSERT_EQ(outputs.outputs.size(), 1u);
  EXPECT_EQ(outputs.outputs[0]->name(), builtinSynthName);
  Player player;
  player.setEngine(&player.systemEngine());
  ASSERT_EQ(player.startOutput(std::move(outputs)), "");
  ASSERT_EQ(player.output.portCount, 1);
  EXPECT_EQ(player.output.outputPorts[0].hwName, builtinSynthName);
  EXPECT_TRUE(player.rtmidiReady);

  // Two notes over 0.4 s at 120 beats a minute, 96 ticks a beat.
  doc.song.division = 96;
  addEvent(doc.song, 0, 0, 0xC0, {0});
  addEvent(doc.song, 0, 0, 0x90, {60, 110});
  addEvent(doc.song, 40, 0, 0x90, {67, 110});
  addEvent(doc.song, 77, 0, 0x80, {60, 64});
  addEvent(doc.song, 77, 0, 0x80, {67, 64});
  test::readySong(doc.song);
  player.start(doc.song, 0);
  player.waitForThread();
  EXPECT_TRUE(player.endReached);
  player.stopOutput();  // closes the output: the audio stops

  test::Wav wav;
  ASSERT_TRUE(test::readWav(dir.path("fluidsynth.wav"), wav));
  // At 120 beats a minute and 96 ticks a beat a tick is about 5.2 ms, so the last note off at tick
  // 77 falls near 401 ms, well past the quarter second asked for.
  EXPECT_GT(wav.frames(), wav.rate / 4u);
  int peak = 0;
  for (int16_t s : wav.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 300);
  // The size must not grow during 100 ms after stopOutput, which shows the audio driver has
  // stopped writing.
  auto size = std::filesystem::file_size(dir.path("fluidsynth.wav"));
  usleep(100000);
  EXPECT_EQ(std::filesystem::file_size(dir.path("fluidsynth.wav")), size);
}

TEST_F(LiveSynth, TheProfileCanTurnItOffOrNameAFontThatIsNotThere) {
  // Each pass clears the profile, restores the file driver, then sets one key: either the
  // synthesizer turned off, or a font path in the temp folder that was never created. Either one
  // leaves no outputs.
  for (const auto& [key, value] : {std::pair<const char*, std::string>{"BuiltInSynth", "0"},
                                   {"SoundFont", dir.path("none.sf2")}}) {
    state.memoryProfile.clear();
    state.memoryProfile.write(profileAppEditor, "AudioDriver", "file");
    state.memoryProfile.write(profileAppEditor, key, value);
    EXPECT_TRUE(systemOutputs(MidiApi::None, "").outputs.empty()) << key;
  }
}

}  // namespace
}  // namespace duzidu
