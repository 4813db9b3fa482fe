#include "app/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/profile.h"
#include "playback/externalPlayer.h"
#include "playback/midiApiProbe.h"
#include "playback/midiOutput.h"
#include "playback/playbackEngines.h"
#include "playback/simulatedRtmidi.h"
#include "playback/tempFile.h"
#include "playback/transport.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

class Settings : public ::testing::Test {
 protected:
  std::string read(const char* app, const char* key) {
    std::string value = "(absent)";
    profile().read(app, key, value);
    return value;
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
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
  EXPECT_TRUE(loadSettings(doc, edit));
  EXPECT_EQ(edit.transposeAmount, -3);
  EXPECT_EQ(edit.rampStart, 100);
  EXPECT_TRUE(useExtPlayer);
  EXPECT_EQ(extPlayerName, "timidity");
  EXPECT_EQ(extPlayerAdjust, 250);
  EXPECT_EQ(midiApiSetting, "jack");
  EXPECT_EQ(firstPortSetting, "FLUID");
  EXPECT_TRUE(state.hooks.follow);
  EXPECT_FALSE(tempFilePath.empty());

  state.hooks.follow = true;
  store.write(profileAppEditor, "Follow", "");  // present but not a number: 0
  loadSettings(doc, edit);
  EXPECT_FALSE(state.hooks.follow);
}

TEST_F(Settings, AbsentFollowLeavesTheCheckBoxAndSaveWritesItBack) {
  state.hooks.follow = true;
  loadSettings(doc, edit);
  EXPECT_TRUE(state.hooks.follow);
  extPlayerParms = "-Ow";
  saveSettings(doc, edit);
  EXPECT_EQ(read(profileAppEditor, "Follow"), "1");
  EXPECT_EQ(read(profileAppMidi, "ExtPlayerParms"), "-Ow");
  EXPECT_EQ(read(profileAppMidi, "UseExtPlayer"), "0");
  EXPECT_EQ(read(profileAppEditor, "Amount"), "12");
  EXPECT_EQ(read(profileAppEditor, "MidiApi"), "(absent)");  // read only: nothing changes it
}

TEST_F(Settings, SaveDeletesTheTemporaryFileOnlyWhenOneWasWritten) {
  loadSettings(doc, edit);
  ASSERT_TRUE(writeTempFile({'M', 'T', 'h', 'd'}));
  ASSERT_TRUE(std::filesystem::exists(tempFilePath));
  saveSettings(doc, edit);
  EXPECT_FALSE(std::filesystem::exists(tempFilePath));
}

TEST_F(Settings, AMachineWithoutAnyMidiSystemStartsQuietlyWithoutRtmidi) {
  if (alsaSequencerPresent() || jackServerRunning())
    GTEST_SKIP() << "this machine has a MIDI system";
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  startMidiOutput();
  EXPECT_FALSE(rtmidiReady);
  stopMidiOutput();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Settings, ShutDownStopsThePlaybackThreadBeforeThePortsGo) {
  SimulatedRtmidi sim;
  sim.addHardware("synth");
  sim.followRealTime();
  setRtmidi(&sim);
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  rtmidiReady = true;
  setPlaybackEngine(&systemPlaybackEngine());
  test::addEvent(doc.song, 0, 0, 0x90, {60, 1});
  test::addEvent(doc.song, 96000, 0, 0x80, {60, 0});
  test::readySong(doc.song);
  startPlayback(doc.song, 0);
  while (sim.sent().size() < 33) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  stopMidiOutput();
  EXPECT_FALSE(playing);
  EXPECT_FALSE(rtmidiReady);
  Strings calls = sim.calls();
  EXPECT_EQ(Strings(calls.end() - 5, calls.end()),
            (Strings{"timer 1", "timer 2", "unlink 1000 1 0", "disable 1", "delete 1000"}));
}

}  // namespace
}  // namespace duzidu
