/*
 * Tests how editor and player settings load from and are saved to the profile, and how MIDI output
 * starts and stops. loadSettings fills the document, the edit settings and the player from stored
 * keys, and keeps defaults for keys that are absent or out of range. saveSettings writes the
 * values back and deletes the external player's temporary file once one has been written.
 * stopMidiOutput must end playback and send its resets before the port closes.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/metronomeSettings.h"
#include "app/settings.h"
#include "platform/commandIds.h"
#include "platform/profile.h"
#include "playback/midiApiProbe.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "support/simulatedMidi.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

class Settings : public ::testing::Test {
 protected:
  // Yields "(absent)" when the key is not stored, because the preset value is what comes back
  // then, as the MidiApi check shows.
  std::string read(const char* app, const char* key) {
    std::string value = "(absent)";
    profile().read(app, key, value);
    return value;
  }
  SimulatedMidi sim;  // outlives the guard, which takes the player's outputs down
  GlobalStateGuard state;
  Document& doc = state.doc;
  Player& player = doc.player();
  EditSettings edit;
};

TEST_F(Settings, LoadReadsEveryKeyAndAbsentKeysKeepTheirDefaults) {
  Profile& store = profile();
  store.write(profileAppMidi, "UseExtPlayer", "1");
  store.write(profileAppMidi, "ExtPlayerName", "timidity");
  store.write(profileAppMidi, "ExtPlayerAdjust", "250");
  store.write(profileAppEditor, "MidiApi", "jack");
  store.write(profileAppEditor, "FirstPort", "FLUID");
  store.write(profileAppEditor, "Follow", "1");
  store.write(profileAppEditor, "Amount", "-3");
  // Each written key lands in its field; rampStart was never written and keeps 100.
  EXPECT_TRUE(loadSettings(doc, edit));
  EXPECT_EQ(edit.transposeAmount, -3);
  EXPECT_EQ(edit.rampStart, 100);
  EXPECT_TRUE(player.useExtPlayer);
  EXPECT_EQ(player.external.extPlayerName, "timidity");
  EXPECT_EQ(player.external.extPlayerAdjust, 250);
  EXPECT_EQ(player.midiApiSetting, "jack");
  EXPECT_EQ(player.firstPortSetting, "FLUID");
  EXPECT_TRUE(doc.follow);
  // Loading also gives the external player a temporary file path.
  EXPECT_FALSE(player.external.tempFile.tempFilePath.empty());

  doc.follow = true;
  store.write(profileAppEditor, "Follow", "");  // present but not a number: 0
  loadSettings(doc, edit);
  EXPECT_FALSE(doc.follow);
}

TEST_F(Settings, MetronomeKeysLoadWithinTheirRangesAndTheMenuStoresItsChoice) {
  Profile& store = profile();
  store.write(profileAppEditor, "Metronome", "2");
  store.write(profileAppEditor, "CountInBars", "3");
  store.write(profileAppEditor, "ClickAccentNote", "37");
  store.write(profileAppEditor, "ClickNote", "128");  // out of range: the default stays
  // A velocity of 0 is out of range as well, so the default stays.
  store.write(profileAppEditor, "ClickVelocity", "0");
  loadSettings(doc, edit);
  const MetronomeSettings& metronome = player.metronome;
  EXPECT_EQ(metronome.mode, MetronomeMode::CountInOnly);
  EXPECT_EQ(metronome.countInBars, 3u);
  EXPECT_EQ(metronome.accentNote, 37);
  EXPECT_EQ(metronome.beatNote, MetronomeSettings{}.beatNote);
  EXPECT_EQ(metronome.beatVelocity, MetronomeSettings{}.beatVelocity);

  // Menu commands change the mode and count-in bars and store them at once; cmdCountInBars0 + 5 is
  // refused and leaves 4 stored.
  EXPECT_TRUE(runMetronomeCommand(player.metronome, cmdMetronomeWhilePlaying));
  EXPECT_TRUE(runMetronomeCommand(player.metronome, cmdCountInBars0 + 4));
  EXPECT_FALSE(runMetronomeCommand(player.metronome, cmdCountInBars0 + 5));
  // The while-playing mode is stored as 1.
  EXPECT_EQ(read(profileAppEditor, "Metronome"), "1");
  EXPECT_EQ(read(profileAppEditor, "CountInBars"), "4");
  EXPECT_TRUE(metronomeCommandChecked(player.metronome, cmdMetronomeWhilePlaying));
  EXPECT_FALSE(metronomeCommandChecked(player.metronome, cmdMetronomeOff));
  EXPECT_TRUE(metronomeCommandChecked(player.metronome, cmdCountInBars0 + 4));
}

TEST_F(Settings, AbsentFollowLeavesTheCheckBoxAndSaveWritesItBack) {
  // With no Follow key stored, loading leaves the true value in place.
  doc.follow = true;
  loadSettings(doc, edit);
  EXPECT_TRUE(doc.follow);
  player.external.extPlayerParms = "-Ow";
  saveSettings(doc, edit);
  EXPECT_EQ(read(profileAppEditor, "Follow"), "1");
  EXPECT_EQ(read(profileAppMidi, "ExtPlayerParms"), "-Ow");
  EXPECT_EQ(read(profileAppMidi, "UseExtPlayer"), "0");
  // Amount was never loaded, so its default of 12 is what gets written.
  EXPECT_EQ(read(profileAppEditor, "Amount"), "12");
  EXPECT_EQ(read(profileAppEditor, "MidiApi"), "(absent)");  // read only: nothing changes it
}

TEST_F(Settings, SaveDeletesTheTemporaryFileOnlyWhenOneWasWritten) {
  loadSettings(doc, edit);
  // Writing the temporary file gives saveSettings something to delete.
  ASSERT_TRUE(player.external.tempFile.writeTempFile({'M', 'T', 'h', 'd'}));
  ASSERT_TRUE(std::filesystem::exists(player.external.tempFile.tempFilePath));
  saveSettings(doc, edit);
  EXPECT_FALSE(std::filesystem::exists(player.external.tempFile.tempFilePath));
}

TEST_F(Settings, AMachineWithoutAnyMidiSystemStartsQuietlyWithoutRtmidi) {
  // Runs only where neither an ALSA sequencer nor a JACK server exists. Output start must then
  // fail without printing anything to either stream.
  if (alsaSequencerPresent() || jackServerRunning())
    GTEST_SKIP() << "this machine has a MIDI system";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  startMidiOutput(player);
  EXPECT_FALSE(player.rtmidiReady);
  stopMidiOutput(player);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Settings, ShutDownStopsThePlaybackThreadBeforeThePortsGo) {
  sim.addOutput("synth");
  sim.clock.followRealTime();
  // The clock follows real time so the playback thread actually advances and sends.
  ASSERT_EQ(player.startOutput(sim.outputs(), &sim.clock), "");
  ASSERT_TRUE(player.rtmidiReady);
  player.setEngine(&player.systemEngine());
  test::addEvent(doc.song, 0, 0, 0x90, {60, 1});
  // A note-off at tick 96000 keeps the song playing well past the wait below.
  test::addEvent(doc.song, 96000, 0, 0x80, {60, 0});
  test::readySong(doc.song);
  player.start(doc.song, 0);
  while (sim.sent().size() < 33) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stopMidiOutput(player);
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(player.rtmidiReady);
  // The end-of-play resets went out before the port closed.
  auto sent = sim.sent();
  ASSERT_GE(sent.size(), 65u);
  // The last message is controller 120 on channel 16, sent before the port closed. The port was
  // opened and closed exactly once.
  EXPECT_EQ(sent.back().bytes, (std::vector<uint8_t>{0xBF, 120, 0}));
  EXPECT_EQ(sim.calls(), (Strings{"open 0 DIZova 2", "close 0"}));
}

}  // namespace
}  // namespace duzidu
