// A recorded take into the song: times through the tempo map, the track, the channel, what is
// left out, held notes, and Replace removing only the marked range of the take's track.
#include <gtest/gtest.h>

#include "edit/recordedTake.h"
#include "model/timing.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

// 96 ticks per quarter: 120 bpm (a tick 5.2 ms) to 1000 ms (tick 192), then 60 bpm.
void tempoSong(Song& song) {
  addEvent(song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
  addEvent(song, 192, 0, 0xFF, {0x0F, 0x42, 0x40}, 0x51);
  addEvent(song, 0, 1, 0x90, {50, 100});
  addEvent(song, 48, 1, 0x80, {50, 0});
  test::readySong(song);
}

std::vector<std::string> trackEvents(const Song& song, int track) {
  std::vector<std::string> out;
  for (const std::string& line : describeEvents(song))
    if (std::stoi(line) == track) out.push_back(line);
  return out;
}

TEST(RecordedTake, MergesThroughTheTempoMapLeavesOutWhatIsNoMessageAndEndsHeldNotes) {
  Song song;
  tempoSong(song);
  TakePass take{{{0, {0x90, 60, 100}},
                 {250, {0xB1, 7, 80}},
                 {500, {0x80, 60, 0}},
                 {600, {0x80, 62, 0}},  // ends a note the take never started
                 {700, {0xF8}},         // the clock
                 {800, {0x90, 61}},     // cut short
                 {900, {0x90, 61, 0x80}},
                 {1500, {0xF0, 0x7D, 0x01, 0x02, 0xF7}},
                 {1500, {0x92, 64, 90}},
                 {1600, {0x92, 64, 0}},  // Note On of velocity 0 ends it
                 {1700, {0x92, 65, 90}}},
                2000};
  EXPECT_EQ(putTake(song, take, TakeTarget{1}), 1);
  EXPECT_EQ(trackEvents(song, 1), (std::vector<std::string>{
                                      "1 0 90 00 32 64", "1 0 90 00 3C 64", "1 48 80 00 32 00",
                                      "1 48 B1 00 07 50", "1 96 80 00 3C 00",
                                      "1 240 F0 00 7D 01 02 F7", "1 240 92 00 40 5A",
                                      "1 250 92 00 40 00", "1 259 92 00 41 5A",
                                      "1 288 82 00 41 00"}));
  EXPECT_EQ(song.trackCount, 2);
  EXPECT_EQ(song.lastEvent->timeMs, 2000u) << "timed again";
}

TEST(RecordedTake, GoesOntoANewTrackWithItsChannelsRewrittenButNotItsSysEx) {
  Song song;
  tempoSong(song);
  TakePass take{{{0, {0x90, 60, 100}}, {100, {0xE3, 0, 64}}, {200, {0xF0, 0x01, 0xF7}}}, 300};
  TakeTarget target;
  target.channel = 5;
  EXPECT_EQ(putTake(song, take, target), 2);
  EXPECT_EQ(song.trackCount, 3);
  EXPECT_EQ(trackEvents(song, 2),
            (std::vector<std::string>{"2 0 95 00 3C 64", "2 19 E5 00 00 40", "2 38 F0 00 01 F7",
                                      "2 58 85 00 3C 00"}));
}

TEST(RecordedTake, ReplaceRemovesOnlyTheMarkedRangeOfItsTrack) {
  Song song;
  tempoSong(song);
  for (uint32_t tick : {90u, 96u, 150u, 191u, 192u}) {
    addEvent(song, tick, 1, 0xB0, {1, 10});
    addEvent(song, tick, 2, 0xB0, {1, 20});
  }
  addEvent(song, 120, 1, 0xFF, {'x'}, 0x01);  // a text stays: only the track's music goes
  test::readySong(song);
  TakeTarget target{1, -1, RecordMode::ReplaceRange, 96, 192};
  putTake(song, TakePass{{{625, {0xC0, 3}}}, 700}, target);  // 625 ms: tick 120
  std::vector<std::string> expected{"1 0 90 00 32 64", "1 48 80 00 32 00", "1 90 B0 00 01 0A",
                                    "1 120 FF 01 78", "1 120 C0 00 03", "1 192 B0 00 01 0A"};
  EXPECT_EQ(trackEvents(song, 1), expected);
  EXPECT_EQ(trackEvents(song, 2).size(), 5u) << "other tracks keep the range";
}

}  // namespace
}  // namespace duzidu
