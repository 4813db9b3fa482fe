/*
 * Tests metronome planning. metronomeClicks lists the beats of a tick range with their time, bar
 * and beat. countInClicks builds count-in bars from the meter and tempo in force at the start.
 * planClicks turns both into timed note-on and note-off messages, with an end marker where the
 * count-in stops, and countInText formats a count-in position. Every song is built from meta
 * events and readied before any of these functions reads it.
 */
#include <gtest/gtest.h>

#include "playback/metronome.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;

// The tempo in microseconds per quarter is split into the meta event's three big-endian bytes.
void addTempo(Song& song, uint32_t tick, uint32_t tempo) {
  addEvent(song, tick, 0, statusMeta, {int(tempo >> 16), int(tempo >> 8 & 0xFF), int(tempo & 0xFF)},
           metaTempo);
}

// The denominator is given as a power-of-two exponent: 3 means eighths, 2 means quarters.
void addMeter(Song& song, uint32_t tick, int numerator, int denominatorExponent) {
  addEvent(song, tick, 0, statusMeta, {numerator, denominatorExponent, 24, 8}, metaTimeSignature);
}

// Division 96: a bar of 7/8 (eighths of 48 ticks) at 120 quarters a minute, doubled in pace from
// its fourth beat on (tick 144), then 3/4 from tick 336 on, and notes through tick 719.
void sevenEightsWithTempoChange(Song& song) {
  song.division = 96;
  addMeter(song, 0, 7, 3);
  // At 96 ticks a quarter, 500000 us makes an eighth of 48 ticks last 250 ms; from tick 144 on,
  // 250000 us halves that to 125 ms.
  addTempo(song, 0, 500000);
  addTempo(song, 144, 250000);
  addMeter(song, 336, 3, 2);
  addEvent(song, 0, 1, 0x90, {60, 100});
  addEvent(song, 719, 1, 0x80, {60, 0});
  test::readySong(song);
}

// Expected values for one click, with bar and beat counted from 0.
struct Beat {
  uint32_t tick, ms, bar, beat;
};

void expectClicks(const std::vector<Click>& clicks, const std::vector<Beat>& beats) {
  ASSERT_EQ(clicks.size(), beats.size());
  for (size_t i = 0; i < beats.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(clicks[i].tick, beats[i].tick);
    EXPECT_EQ(clicks[i].ms, beats[i].ms);
    EXPECT_EQ(clicks[i].bar, beats[i].bar);
    EXPECT_EQ(clicks[i].beat, beats[i].beat);
  }
}

TEST(Metronome, ClicksFollowTheTimeSignaturesAndTempos) {
  Song song;
  // Trace: tick 192 is one 125 ms eighth after 750 ms, so 875. Seven eighths end the first bar at
  // tick 336 and 1250 ms. 3/4 quarters of 96 ticks at 250000 us then last 250 ms each, so bar 2
  // starts at tick 624 and 2000 ms.
  sevenEightsWithTempoChange(song);
  // Eighths of 250 ms, of 125 ms from tick 144; then quarters of 250 ms in 3/4.
  expectClicks(metronomeClicks(song, 0, 720), {{0, 0, 0, 0},
                                               {48, 250, 0, 1},
                                               {96, 500, 0, 2},
                                               {144, 750, 0, 3},
                                               {192, 875, 0, 4},
                                               {240, 1000, 0, 5},
                                               {288, 1125, 0, 6},
                                               {336, 1250, 1, 0},
                                               {432, 1500, 1, 1},
                                               {528, 1750, 1, 2},
                                               {624, 2000, 2, 0}});
  // A range starting between beats begins at the next beat; its end is not included.
  expectClicks(metronomeClicks(song, 100, 432), {{144, 750, 0, 3},
                                                 {192, 875, 0, 4},
                                                 {240, 1000, 0, 5},
                                                 {288, 1125, 0, 6},
                                                 {336, 1250, 1, 0}});
  // An empty range gives no clicks.
  EXPECT_TRUE(metronomeClicks(song, 50, 50).empty());
}

TEST(Metronome, SignatureInTheMiddleOfABeatCountsFromTheNextBeat) {
  Song song;
  song.division = 96;
  addMeter(song, 0, 2, 2);
  addMeter(song, 120, 3, 2);  // 24 ticks into the second beat
  addEvent(song, 400, 1, 0x90, {60, 100});
  test::readySong(song);
  // The clicks stay on the 96-tick grid through the change, and tick 400 itself is left out as the
  // range's end.
  std::vector<Click> clicks = metronomeClicks(song, 0, 400);
  std::vector<uint32_t> ticks;
  for (const Click& click : clicks) ticks.push_back(click.tick);
  EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 96, 192, 288, 384}));
}

TEST(Metronome, CountInUsesTheSignatureAndTempoAtTheStart) {
  Song song;
  sevenEightsWithTempoChange(song);
  // From the fourth eighth: 7/8 at eighths of 125 ms.
  CountIn countIn = countInClicks(song, 144, 2);
  // Two bars of seven eighths give 14 clicks, and 14 × 125 ms is 1750 ms, because the 250000 us
  // tempo is in force at tick 144.
  ASSERT_EQ(countIn.clicks.size(), 14u);
  EXPECT_EQ(countIn.lengthMs, 1750u);
  for (uint32_t i = 0; i < 14; ++i) {
    EXPECT_EQ(countIn.clicks[i].ms, 125 * i);
    EXPECT_EQ(countIn.clicks[i].bar, i / 7);
    EXPECT_EQ(countIn.clicks[i].beat, i % 7);
  }
  // From the 3/4 bar: quarters of 250 ms.
  countIn = countInClicks(song, 336, 1);
  // At tick 336 the meter is 3/4 and the tempo is still 250000 us, so there are three 250 ms
  // quarters in a 750 ms count-in.
  ASSERT_EQ(countIn.clicks.size(), 3u);
  EXPECT_EQ(countIn.clicks[2].ms, 500u);
  EXPECT_EQ(countIn.lengthMs, 750u);
  // Zero count-in bars give no clicks.
  EXPECT_TRUE(countInClicks(song, 0, 0).clicks.empty());
}

// The notes the plan sends, "ms status note velocity", and where the count changes.
std::vector<std::string> describe(const ClickPlan& plan) {
  std::vector<std::string> out;
  for (const ClickMessage& m : plan.messages) {
    char text[48];
    if (m.length == 0)
      std::snprintf(text, sizeof text, "%u end", m.ms);
    else
      std::snprintf(text, sizeof text, "%u %02X %u %u%s", m.ms, m.bytes[0], m.bytes[1], m.bytes[2],
                    m.count ? (" #" + std::to_string(m.count)).c_str() : "");
    out.push_back(text);
  }
  return out;
}

TEST(Metronome, PlanPutsTheCountInBeforeTheSongsClicks) {
  Song song;
  sevenEightsWithTempoChange(song);
  MetronomeSettings settings;
  settings.countInBars = 1;
  EXPECT_TRUE(planClicks(song, 336, settings).messages.empty()) << "off plays nothing";

  settings.mode = MetronomeMode::CountInOnly;
  ClickPlan plan = planClicks(song, 336, settings);
  EXPECT_EQ(plan.countInMs, 750u);
  EXPECT_EQ(plan.countInBarBeats, 3u);
  // Clicks go on status 0x99 and end with 0x89 50 ms later. The bar's first beat uses note 76 at
  // velocity 127, the others note 77 at 90. Only count-in clicks carry a count.
  EXPECT_EQ(describe(plan),
            (std::vector<std::string>{"0 99 76 127 #1", "50 89 76 0", "250 99 77 90 #2",
                                      "300 89 77 0", "500 99 77 90 #3", "550 89 77 0", "750 end"}));

  settings.mode = MetronomeMode::WhilePlaying;
  settings.countInBars = 0;
  settings.accentNote = 33;
  // From tick 528, the third beat of the 3/4 bar, times start at 0. Tick 624 comes 250 ms later as
  // bar 2's first beat, played with the accent note 33. The song ends at tick 720, so there are
  // only two clicks.
  plan = planClicks(song, 528, settings);
  EXPECT_EQ(plan.countInMs, 0u);
  EXPECT_EQ(describe(plan),
            (std::vector<std::string>{"0 99 77 90", "50 89 77 0", "250 99 33 127", "300 89 33 0"}));

  // Count-in and song: the song's clicks start where the count-in ends.
  settings.countInBars = 1;
  plan = planClicks(song, 528, settings);
  std::vector<std::string> lines = describe(plan);
  // Six count-in messages plus its end marker, then four song messages shifted by the 750 ms
  // count-in, make 11 lines.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[6], "750 end");
  EXPECT_EQ(lines[7], "750 99 77 90");
  EXPECT_EQ(lines[9], "1000 99 33 127");
}

TEST(Metronome, ClicksFasterThanTheirLengthEndHalfwayToTheNext) {
  Song song;
  song.division = 96;
  // With beats 60 ms apart, each note-off falls at 30 and 90 ms, halfway to the next click,
  // instead of 50 ms after its on. The song ends at tick 192, so there are two clicks.
  addTempo(song, 0, 60000);  // quarters of 60 ms
  addEvent(song, 192, 1, 0x90, {60, 100});
  test::readySong(song);
  MetronomeSettings settings;
  settings.mode = MetronomeMode::WhilePlaying;
  std::vector<std::string> lines = describe(planClicks(song, 0, settings));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "30 89 76 0");
  EXPECT_EQ(lines[3], "90 89 77 0");
}

TEST(Metronome, CountInText) {
  // The first argument is a 1-based click number and the second the beats per bar. Trace: 6 with 4
  // gives bar (6−1)/4+1 = 2 and beat (6−1)%4+1 = 2; 0 gives an empty text.
  EXPECT_EQ(countInText(0, 4), "");
  EXPECT_EQ(countInText(1, 4), "Count-in 1.1");
  EXPECT_EQ(countInText(6, 4), "Count-in 2.2");
  EXPECT_EQ(countInText(7, 7), "Count-in 1.7");
}

}  // namespace
}  // namespace duzidu
