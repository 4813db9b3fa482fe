#include "edit/tempoChange.h"

#include "app/eventListCommands.h"
#include "document/editBracket.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

using TempoChangeTest = EditTest;

// A song's map with `tempos` (tick, microseconds per quarter) at division 96.
TimeMap mapWith(std::initializer_list<std::pair<uint32_t, uint32_t>> tempos) {
  Song song;
  for (auto [tick, tempo] : tempos)
    addEvent(song, tick, 0, statusMeta, {int(tempo >> 16), int(tempo >> 8 & 0xFF),
                                          int(tempo & 0xFF)}, metaTempo);
  readySong(song);
  return currentTimeMap(song);
}

TEST_F(TempoChangeTest, KeepTimeTicksGiveEachEventItsTimeUnderTheNewMap) {
  // 120 bpm throughout, then 60 bpm from tick 96: the ticks after 96 come half as far.
  const TimeMap before = mapWith({{0, 500000}});
  const TimeMap after = mapWith({{0, 500000}, {96, 1000000}});
  for (uint32_t tick : {0u, 50u, 96u, 100u, 101u, 103u, 192u})
    note(doc, tick, 1, 60);
  addEvent(doc.song, 192, 0, statusMeta, {3, 2, 24, 8}, metaTimeSignature);
  ready(doc);
  // 101 lies half way between 98 and 99: the earlier; 103 is 98.5 + 1 -> 99.5: 99.
  EXPECT_EQ(keepTimeTicks(doc.song, before, after),
            (std::vector<uint32_t>{0, 50, 96, 98, 98, 99, 192, 144}));
  // Back again: the times of the slower map, the ticks of the faster one.
  EXPECT_EQ(keepTimeTicks(doc.song, after, before),
            (std::vector<uint32_t>{0, 50, 96, 104, 106, 110, 192, 288}));
  // The same map leaves every tick alone.
  EXPECT_EQ(keepTimeTicks(doc.song, before, before),
            (std::vector<uint32_t>{0, 50, 96, 100, 101, 103, 192, 192}));
}

// Delete of a tempo change from the list with the window's No: the later note keeps its time.
TEST_F(TempoChangeTest, DeletingATempoFromTheListTakesTheAnswer) {
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 96, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);  // 60 bpm
  note(doc, 192, 1, 60);
  ready(doc);
  ASSERT_EQ(doc.song.lastEvent->timeMs, 1500u);
  doc.currentRow = 1;
  EXPECT_EQ(tempoQuestionTick(doc, cmdEventDelete), std::optional<uint32_t>(96));
  EXPECT_TRUE(deleteCurrentEvent(doc, TempoKeep::ClockTime));
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_EQ(doc.song.lastEvent->tick, 288u);  // 1.5 s at 120 bpm
  EXPECT_EQ(doc.song.lastEvent->timeMs, 1500u);
  EXPECT_FALSE(isSongBusy(doc));
}

}  // namespace
}  // namespace duzidu::test
