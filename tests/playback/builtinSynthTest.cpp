/*
 * Tests the built-in FluidSynth synthesizer: finding a General MIDI sound font, loading the
 * library, reading its profile settings, and playing MIDI bytes. openOffline makes an engine that
 * plays only when render is called, so tests can send bytes and read back controllers, programs,
 * voices and samples. prepareLive readies a live audio port, and the port starts on the first
 * send. Tests that need a font run under SynthWithFont and are skipped when none is installed.
 */
#include "playback/builtinSynth.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/profile.h"
#include "playback/fluidLibrary.h"
#include "support/cliRunner.h"
#include "support/wavFile.h"

namespace duzidu {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Zero-filled files of a given size: the search goes by name and size, not by contents.
void writeBytes(const std::string& path, size_t size) {
  test::writeFile(path, std::vector<uint8_t>(size, 0));
}

TEST(SoundFontSearch, GeneralMidiFontsFolderByFolderSmallestFirst) {
  TempDir dir;
  fs::create_directories(dir.dir() / "sf2" / "x-GM.sf2");  // a folder, not a font
  fs::create_directories(dir.dir() / "sf3");
  writeBytes(dir.path("sf2/big_GM.sf2"), 30);
  writeBytes(dir.path("sf2/small-gm.SF3"), 10);
  writeBytes(dir.path("sf2/same-GM.sf2"), 30);
  writeBytes(dir.path("sf2/piano.sf2"), 1);  // not General MIDI by its name
  writeBytes(dir.path("sf2/GM.txt"), 1);
  fs::create_symlink(dir.path("sf2/big_GM.sf2"), dir.path("sf2/default-GM.sf2"));
  writeBytes(dir.path("sf3/tiny-GM.sf3"), 5);  // smaller, but in the later folder
  fs::create_symlink(dir.path("sf2/small-gm.SF3"), dir.path("sf3/other-GM.sf3"));

  std::vector<std::string> folders = {dir.path("missing"), dir.path("sf2"), dir.path("sf3")};
  // Missing folders are passed over. Within a folder, fonts whose names hold GM in any case and
  // end in .sf2 or .sf3 come smallest first, and every font of an earlier folder precedes any of a
  // later one. Links to fonts already listed are left out.
  EXPECT_EQ(findSoundFonts(folders),
            (std::vector<std::string>{dir.path("sf2/small-gm.SF3"), dir.path("sf2/big_GM.sf2"),
                                      dir.path("sf2/same-GM.sf2"), dir.path("sf3/tiny-GM.sf3")}));
  // findSoundFont gives the first of that list, or an empty string when there is none.
  EXPECT_EQ(findSoundFont(folders), dir.path("sf2/small-gm.SF3"));
  EXPECT_EQ(findSoundFont({dir.path("missing")}), "");
}

// The library is loaded only where the synthesizer is needed; missing, it is a reason there.
TEST(SynthLibrary, AMissingLibraryIsAReasonWhereTheSynthesizerIsNeeded) {
  // The loader is pointed at a library file that does not exist, then set back to empty once the
  // calls are made.
  setFluidLibraryFile("libfluidsynth-missing.so.0");
  TempDir dir;
  writeBytes(dir.path("font-GM.sf2"), 64);
  SynthSettings settings;
  settings.soundFont = dir.path("font-GM.sf2");
  BuiltinSynth synth;
  std::string error, absence;
  EXPECT_FALSE(synth.openOffline(settings.soundFont, 44100, &error));
  EXPECT_FALSE(synth.prepareLive(settings, &absence));
  EXPECT_FALSE(isSoundFont(settings.soundFont));
  // No failed call leaves the library loaded.
  EXPECT_FALSE(fluidLibraryLoaded());
  setFluidLibraryFile("");
  // Both the offline error and the live absence name the library file that was missing.
  for (const std::string& reason : {error, absence}) {
    EXPECT_NE(reason.find("needs FluidSynth (libfluidsynth-missing.so.0)"), std::string::npos)
        << reason;
  }
}

TEST(SynthSettingsTest, ProfileKeysAndTheirDefaults) {
  MemoryProfile memory;
  setProfile(&memory);
  // With nothing in the profile, the synthesizer is on, and no font or driver is named.
  SynthSettings defaults = readSynthSettings();
  EXPECT_TRUE(defaults.enabled);
  EXPECT_EQ(defaults.soundFont, "");
  EXPECT_EQ(defaults.audioDriver, "");

  memory.write(profileAppEditor, "BuiltInSynth", "0");
  memory.write(profileAppEditor, "SoundFont", "/fonts/a b.sf2");
  memory.write(profileAppEditor, "AudioDriver", "pulseaudio");
  SynthSettings read = readSynthSettings();
  EXPECT_FALSE(read.enabled);
  EXPECT_EQ(read.soundFont, "/fonts/a b.sf2");
  EXPECT_EQ(read.audioDriver, "pulseaudio");
  // A value of 2 counts as on, not only 1.
  memory.write(profileAppEditor, "BuiltInSynth", "2");
  EXPECT_TRUE(readSynthSettings().enabled);
  setProfile(nullptr);
}

// The tests below need a General MIDI sound font installed; without one the port is absent.
class SynthWithFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font = findSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  }
  std::string font;
};

// Largest absolute sample; the int cast keeps abs(-32768) from overflowing.
int peak(const std::vector<int16_t>& samples) {
  int top = 0;
  for (int16_t s : samples) top = std::max(top, std::abs(static_cast<int>(s)));
  return top;
}

TEST_F(SynthWithFont, RendersNotesItIsSentAndSilenceOtherwise) {
  BuiltinSynth synth;
  ASSERT_TRUE(synth.openOffline(font, 44100));
  // Interleaved stereo: 4410 frames of two samples each, a tenth of a second at 44100 Hz.
  std::vector<int16_t> buffer(2 * 4410);
  synth.render(buffer.data(), 4410);
  EXPECT_LT(peak(buffer), 4);  // nothing played: silence, dither at most

  synth.send({0x90, 60, 100});
  synth.render(buffer.data(), 4410);
  // 300 is well above the floor of 4 allowed for silence.
  EXPECT_GT(peak(buffer), 300);
  EXPECT_GT(synth.activeVoices(), 0);

  synth.send({0x90, 60, 0});  // velocity 0 releases the note
  // Fifty renders, five seconds in all, let the release die out.
  for (int i = 0; i < 50; ++i) synth.render(buffer.data(), 4410);
  EXPECT_EQ(synth.activeVoices(), 0);
  EXPECT_LT(peak(buffer), 4);
}

TEST_F(SynthWithFont, ByteStreamsReachTheSynthesizerInOrder) {
  // Each case uses its own channel, so one case cannot leak into the next. 100 is the volume
  // (controller 7) a channel has before any change.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int channel, controllerNumber, controllerValue, program;
  } cases[] = {
      {"running status", {0xB0, 7, 16, 10, 32}, 0, 10, 32, 0},
      {"later value wins", {0xB0, 7, 16, 0xB0, 7, 17}, 0, 7, 17, 0},
      {"real-time byte inside a message", {0xB1, 7, 0xF8, 33}, 1, 7, 33, 0},
      {"new status drops the unfinished message", {0xB2, 7, 0xC2, 5}, 2, 7, 100, 5},
      {"program change takes one data byte", {0xC3, 9, 10}, 3, 7, 100, 10},
      {"stray data bytes are ignored", {1, 2, 0xF1, 3, 0xB4, 7, 44}, 4, 7, 44, 0},
      {"GM system on resets the controllers",
       {0xB5, 7, 20, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 5, 7, 100, 0},
      {"SysEx without its end byte, then a message",
       {0xB6, 7, 20, 0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xB6, 10, 5}, 6, 10, 5, 0},
      {"pitch bend and pressure leave controllers", {0xE7, 0, 64, 0xD7, 90, 0xA7, 60, 1}, 7, 7, 100, 0},
  };
  // One channel per case, each checked right after its bytes.
  BuiltinSynth synth;
  ASSERT_TRUE(synth.openOffline(font, 44100));
  for (const Case& c : cases) {
    // send parses a whole byte stream as MIDI input: running status, a real-time byte inside a
    // message, and a new status cutting off an unfinished message.
    synth.send(c.bytes);
    EXPECT_EQ(synth.controller(c.channel, c.controllerNumber), c.controllerValue) << c.what;
    EXPECT_EQ(synth.program(c.channel), c.program) << c.what;
  }
}

// The second way in (MIDI thru's): held until whoever renders next plays it, in order; a full
// queue refuses at once instead of waiting, and nothing queued outlives the synthesizer it was for.
TEST_F(SynthWithFont, QueuedMessagesPlayBeforeTheNextBufferInOrder) {
  BuiltinSynth synth;
  const uint8_t volume5[] = {0xB2, 7, 5};
  // Without an open engine, there is nothing to hold the bytes for, so queue refuses them.
  EXPECT_FALSE(synth.queue(volume5, 3));  // nothing runs: nothing kept for later
  ASSERT_TRUE(synth.openOffline(font, 44100));
  std::vector<int16_t> buffer(2 * BuiltinSynth::blockFrames);
  for (uint8_t value : {20, 21, 22}) {
    const uint8_t volume[] = {0xB2, 7, value};
    ASSERT_TRUE(synth.queue(volume, sizeof volume));
  }
  // Queued bytes are not played when queued; the next render plays all three in order, leaving the
  // last value.
  EXPECT_EQ(synth.controller(2, 7), 100);  // not played by the caller
  synth.render(buffer.data(), BuiltinSynth::blockFrames);
  EXPECT_EQ(synth.controller(2, 7), 22);

  std::vector<uint8_t> longSysEx(BuiltinSynth::queueBytes, 0x01);
  longSysEx.front() = 0xF0;
  longSysEx.back() = 0xF7;
  // A message as long as the whole queue is refused whole.
  EXPECT_FALSE(synth.queue(longSysEx.data(), longSysEx.size()));
  const uint8_t note[] = {0x92, 60, 100};
  size_t taken = 0;
  while (taken < BuiltinSynth::queueBytes && synth.queue(note, sizeof note)) ++taken;
  EXPECT_GT(taken, 100u);
  EXPECT_LT(taken, BuiltinSynth::queueBytes);  // refused once full
  synth.render(buffer.data(), BuiltinSynth::blockFrames);
  EXPECT_GT(synth.activeVoices(), 0);
  // The render emptied the queue.
  EXPECT_TRUE(synth.queue(volume5, 3));  // room again

  // Queued for this engine, opened anew before it rendered: the new one never plays it.
  ASSERT_TRUE(synth.openOffline(font, 44100));
  // Volume 5 was queued for the earlier engine, so the new one still has its default of 100.
  synth.render(buffer.data(), BuiltinSynth::blockFrames);
  EXPECT_EQ(synth.controller(2, 7), 100);
}

TEST_F(SynthWithFont, ReportsWhatIsNotASoundFont) {
  TempDir dir;
  // A RIFF header with nothing after it is a file but not a font.
  test::writeFile(dir.path("fake-GM.sf2"), {'R', 'I', 'F', 'F', 0, 0, 0, 0});
  BuiltinSynth synth;
  std::string error;
  EXPECT_FALSE(synth.openOffline(dir.path("fake-GM.sf2"), 44100, &error));
  EXPECT_EQ(error, dir.path("fake-GM.sf2") + ": not a sound font");
  EXPECT_FALSE(synth.openOffline(dir.path("none.sf2"), 44100, &error));
  // After a failed open no engine runs, and program reports -1.
  EXPECT_EQ(synth.program(0), -1);
  EXPECT_FALSE(isSoundFont(dir.path("")));
  EXPECT_TRUE(isSoundFont(font));
}

TEST_F(SynthWithFont, LivePortIsAbsentWhenSomethingIsMissing) {
  TempDir dir;
  test::writeFile(dir.path("fake.sf2"), {'n', 'o'});
  // Each case lacks one thing: the setting, a real font, or a driver that opens. absence says
  // which in words meant for display.
  struct Case {
    SynthSettings settings;
    std::string absence;
  } cases[] = {
      {{false, "", "", {}}, "turned off (\"BuiltInSynth\" 0)"},
      {{true, dir.path("fake.sf2"), "", {}}, dir.path("fake.sf2") + ": not a sound font"},
      {{true, "", "no-such-driver", {}}, "audio driver \"no-such-driver\" does not open"},
  };
  for (const Case& c : cases) {
    BuiltinSynth synth;
    std::string absence;
    EXPECT_FALSE(synth.prepareLive(c.settings, &absence));
    EXPECT_EQ(absence, c.absence);
    // Bytes sent to a port that could not be prepared are dropped, and nothing starts.
    synth.send({0x90, 60, 100});  // quietly dropped
    EXPECT_FALSE(synth.liveRunning());
  }
}

TEST_F(SynthWithFont, LivePortStartsOnFirstUseAndStopsAudio) {
  TempDir dir;
  std::string out = dir.path("live.wav");
  SynthSettings settings;
  settings.soundFont = font;
  settings.audioDriver = "file";  // writes in real time, like a sound card
  settings.audioOptions = {{"audio.file.name", out}, {"audio.file.type", "wav"}};
  BuiltinSynth synth;
  ASSERT_TRUE(synth.prepareLive(settings));
  // Preparing does not start audio; the first send does.
  EXPECT_FALSE(synth.liveRunning());

  // A program change and a note on, sent in one stream.
  synth.send({0xC0, 0, 0x90, 60, 110});
  EXPECT_TRUE(synth.liveRunning());
  EXPECT_EQ(synth.program(0), 0);
  // 400 ms of real-time output before stopping gives the file well over 0.1 s of sound.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  synth.stopLive();
  EXPECT_FALSE(synth.liveRunning());

  test::Wav wav;
  ASSERT_TRUE(test::readWav(out, wav));
  EXPECT_EQ(wav.channels, 2);
  EXPECT_GT(wav.frames(), 4410u);  // at least 0.1 s came out
  EXPECT_GT(peak(wav.samples), 300);
}

}  // namespace
}  // namespace duzidu
