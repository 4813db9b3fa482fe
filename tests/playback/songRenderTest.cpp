#include "playback/songRender.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "document/document.h"
#include "model/song.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/wavFile.h"

namespace duzidu {
namespace {

using test::addEvent;

constexpr int rate = 44100;

void note(Document& doc, int track, int channel, uint32_t tick, int key, int velocity = 110) {
  addEvent(doc.song, tick, track, static_cast<uint8_t>(0x90 | channel), {key, velocity});
  addEvent(doc.song, tick + 120, track, static_cast<uint8_t>(0x80 | channel), {key, 64});
}

// 480 ticks a beat in 4/4 at 240 beats a minute: a bar lasts about a second, and bar 2 starts at
// tick 1920. The tempo halves at bar 5. Every note starts after about a second of quiet.
class SongRender : public ::testing::Test {
 protected:
  void SetUp() override {
    font = findSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font installed";
    clearSong(doc.song);
    doc.song.format = 1;
    doc.song.division = 480;
    addEvent(doc.song, 0, 0, statusMeta, {0x03, 0xD0, 0x90}, metaTempo);
    addEvent(doc.song, 7680, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
    // Before the start: a program, two volumes (the later counts) and a note not to be heard.
    addEvent(doc.song, 0, 1, 0xC0, {13});
    addEvent(doc.song, 0, 1, 0xB0, {7, 40});
    note(doc, 1, 0, 480, 72);
    addEvent(doc.song, 960, 1, 0xB0, {7, 110});
    note(doc, 1, 0, 1920, 72);
    note(doc, 2, 1, 3840, 60);
    note(doc, 1, 0, 5760, 72);
    note(doc, 2, 1, 7680, 60);
    note(doc, 3, 2, 8640, 67, 127);  // muted, and loud enough to be heard alone
    note(doc, 1, 0, 9600, 72);       // at the halved tempo
    note(doc, 2, 1, 10560, 60);
    test::readySong(doc.song);
    doc.song.tracks[3].muted = 1;
  }
  void TearDown() override { clearSong(doc.song); }

  Document doc;
  std::string font;
  test::TempDir dir;
};

TEST_F(SongRender, NotesFallOnTheirDueSamplesAfterTheChase) {
  BuiltinSynth synth;
  ASSERT_TRUE(synth.openOffline(font, rate));
  WavWriter wav;
  std::string path = dir.path("song.wav");
  ASSERT_TRUE(wav.open(path, rate));
  std::string error;
  Player player;
  ASSERT_TRUE(renderSong(player, doc.song, synth, wav, 1920, rate, &error)) << error;
  EXPECT_EQ(player.output.portCount, 0);
  ASSERT_TRUE(wav.finish(&error)) << error;

  // What the chase left in the synthesizer: nothing later changes these.
  EXPECT_EQ(synth.program(0), 13);
  EXPECT_EQ(synth.controller(0, 7), 110);
  EXPECT_EQ(synth.program(1), 0);
  EXPECT_EQ(synth.controller(1, 7), 100);

  test::Wav out;
  ASSERT_TRUE(test::readWav(path, out));
  EXPECT_EQ(out.rate, rate);
  EXPECT_EQ(out.channels, 2);
  uint32_t startMs = tickToMs(doc.song, 1920);
  uint32_t lastMs = doc.song.lastEvent->timeMs;
  EXPECT_EQ(out.frames(), (uint64_t{lastMs - startMs + renderTailMs} * rate + 500) / 1000);

  std::vector<double> dueMs;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    if ((e->status & 0xF0) == 0x90 && e->tick >= 1920 && e->track != 3)
      dueMs.push_back(e->timeMs - startMs);
  }
  ASSERT_EQ(dueMs.size(), 6u);
  std::vector<size_t> found = test::onsets(out, 10, 400, rate / 100);
  ASSERT_EQ(found.size(), dueMs.size());  // nothing from the muted track or before the start
  for (size_t i = 0; i < dueMs.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(found[i]) * 1000 / rate, dueMs[i], 2.0) << "note " << i;
  }
}

}  // namespace
}  // namespace duzidu
