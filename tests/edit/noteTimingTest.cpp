#include "edit/quantize.h"

#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "edit/humanize.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

using NoteTimingTest = EditTest;

TEST_F(NoteTimingTest, GridTextsReadBackAsTheyAreWritten) {
  for (const QuantizeGrid& grid : quantizeGrids()) {
    QuantizeGrid read{GridUnit::Bar, 1, GridFeel::Dotted};
    ASSERT_TRUE(parseQuantizeGrid(quantizeGridText(grid), &read)) << quantizeGridText(grid);
    EXPECT_EQ(read, grid) << quantizeGridText(grid);
  }
  QuantizeGrid grid;
  for (const char* wrong : {"", "1/", "1/3", "1/128", "2/8", "1/8tt", "1/8x", "beat.", "Bar"})
    EXPECT_FALSE(parseQuantizeGrid(wrong, &grid)) << wrong;
}

// Bars and beats follow the time signatures: 4/4 in bar 1, 3/4 from tick 384 (bars at 384, 672,
// 960), and 2/4 at tick 1000, in the middle of a bar, where the grid starts again.
TEST_F(NoteTimingTest, TheGridFollowsTimeSignatures) {
  addEvent(doc.song, 384, 0, statusMeta, {3, 2, 24, 8}, metaTimeSignature);
  addEvent(doc.song, 1000, 0, statusMeta, {2, 2, 24, 8}, metaTimeSignature);
  note(doc, 0, 0, 60);
  ready(doc);
  const QuantizeGrid bar{GridUnit::Bar, 4, GridFeel::Straight};
  const QuantizeGrid beat{GridUnit::Beat, 4, GridFeel::Straight};
  const QuantizeGrid eighth{GridUnit::Note, 8, GridFeel::Straight};
  const struct {
    QuantizeGrid grid;
    uint32_t tick;
    uint32_t expected;
  } cases[] = {
      {bar, 180, 0},        {bar, 200, 384},      {bar, 540, 672},  // a 4/4 bar would give 384
      {bar, 700, 672},      {beat, 470, 480},     {beat, 430, 384},
      {eighth, 1030, 1048},  // counted from 1000, not from the bar's start at 960
      {eighth, 990, 1000},   // the signature's tick is a grid point
  };
  for (const auto& c : cases)
    EXPECT_EQ(nearestGridTick(doc.song, c.grid, 0, c.tick), c.expected)
        << quantizeGridText(c.grid) << " " << c.tick;
}

TEST_F(NoteTimingTest, EachEditIsOneUndoStepAndRefusalsChangeNothing) {
  note(doc, 10, 0, 60);
  addEvent(doc.song, 50, 0, 0x80, {60, 0});
  ready(doc);
  const std::vector<std::string> before = events(doc);
  QuantizeSettings q;
  ASSERT_TRUE(quantize(doc, markedRange(doc), q).isDone());
  EXPECT_EQ(events(doc), (std::vector<std::string>{"0 0 90 00 3C 64", "0 40 80 00 3C 00"}));
  EXPECT_TRUE(indexIsCurrent(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(events(doc), before);

  ASSERT_TRUE(humanize(doc, markedRange(doc), {0, 30, 3}).isDone());
  EXPECT_NE(events(doc), before);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(canUndo(doc));

  QuantizeSettings wrong;
  wrong.swing = 76;
  EXPECT_EQ(quantize(doc, markedRange(doc), wrong).outcome, EditResult::Outcome::Refused);
  EXPECT_EQ(humanize(doc, markedRange(doc), {-1, 0, 1}).outcome, EditResult::Outcome::Refused);
  ASSERT_TRUE(acquireSong(doc));  // a dialog holds the song
  EXPECT_EQ(quantize(doc, markedRange(doc), q).reason, songBusyReason);
  EXPECT_EQ(humanize(doc, markedRange(doc), {5, 5, 1}).reason, songBusyReason);
  releaseSong(doc);
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(isSongBusy(doc));
}

// The seed's numbers must not change between builds or machines: a saved seed gives the same
// result next year.
TEST_F(NoteTimingTest, TheGeneratorIsFixed) {
  HumanizeRandom random(1);
  EXPECT_EQ(random.next(), 0x910A2DEC89025CC1ull);
  EXPECT_EQ(random.next(), 0xBEEB8DA1658EEC67ull);
  HumanizeRandom offsets(1);
  std::vector<int32_t> drawn;
  for (int i = 0; i < 6; ++i) drawn.push_back(offsets.offset(10));
  EXPECT_EQ(drawn, (std::vector<int32_t>{1, 5, 10, -1, -1, 6}));
  EXPECT_EQ(HumanizeRandom(5).offset(0), 0);
}

}  // namespace
}  // namespace duzidu::test
