/*
 * Tests Transpose and Velocity Scale through their edit calls, reading the song back as event
 * lines with data bytes in hex. The transpose cases cover key shifts, folding by octaves or
 * deleting notes pushed outside 0..127, the limit to the marked range and selected tracks, and
 * refused amounts. The velocity cases trace ramp values at given ticks, clamping to 1..127 and
 * refused ramps.
 */
#include "edit/transpose.h"

#include "document/document.h"
#include "document/editBracket.h"
#include "edit/velocityScale.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

using TransposeTest = EditTest;

// The note-off lies 10 ticks after its note-on, so the tests can check that it moves or is deleted
// along with it.
void noteWithOff(Document& doc, uint32_t tick, int track, int key) {
  note(doc, tick, track, key);
  addEvent(doc.song, tick + 10, track, 0x80, {key, 0});
}

TEST_F(TransposeTest, KeysMoveFoldOrGo) {
  struct Case {
    int amount;
    FoldMode fold;
    int key;
    std::vector<std::string> expected;  // the note-on and its note-off
  };
  // 60+12 gives 72 (0x48). Folding takes off or adds whole octaves until the key lies in 0..127;
  // for example, 127+127 = 254, and taking off 11 octaves (132) leaves 122.
  const Case cases[] = {
      {12, FoldMode::ByOctaves, 60, {"0 0 90 00 48 64", "0 10 80 00 48 00"}},
      // 132 folds back to 120
      {12, FoldMode::ByOctaves, 120, {"0 0 90 00 78 64", "0 10 80 00 78 00"}},
      // -3 folds up to 9
      {-5, FoldMode::ByOctaves, 2, {"0 0 90 00 09 64", "0 10 80 00 09 00"}},
      // 254 folds down to 122
      {127, FoldMode::ByOctaves, 127, {"0 0 90 00 7A 64", "0 10 80 00 7A 00"}},
      {12, FoldMode::Delete, 120, {}},  // deleted with its note-off
      {-5, FoldMode::Delete, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " " << int(c.fold) << " " << c.key);
    guard.reset();
    noteWithOff(doc, 0, 0, c.key);
    ready(doc);
    ASSERT_TRUE(transpose(doc, markedRange(doc), c.amount, c.fold).isDone());
    EXPECT_EQ(events(doc), c.expected);
    EXPECT_TRUE(indexIsCurrent(doc));
  }
}

TEST_F(TransposeTest, OnlyNotesOfTheMarkedRangeAndSelectedTracks) {
  noteWithOff(doc, 0, 0, 60);
  noteWithOff(doc, 100, 1, 60);
  noteWithOff(doc, 500, 0, 60);
  addEvent(doc.song, 100, 1, 0xA0, {60, 10});  // aftertouch keeps its key
  control(doc, 100, 1, 60, 60);
  ready(doc);
  selectTracks(doc, {1});
  doc.markFrom = 50;
  doc.markThru = 300;
  // Only track 1's note at 100 lies in the marked 50..300 of a selected track. It goes from 60 to
  // 62 along with its note-off at 110, while the aftertouch and the controller keep their key byte
  // of 60.
  ASSERT_TRUE(transpose(doc, markedRange(doc), 2, FoldMode::ByOctaves).isDone());
  EXPECT_EQ(events(doc), (std::vector<std::string>{
                          "0 0 90 00 3C 64", "0 10 80 00 3C 00", "1 100 90 00 3E 64",
                          "1 100 A0 00 3C 0A", "1 100 B0 00 3C 3C", "1 110 80 00 3E 00",
                          "0 500 90 00 3C 64", "0 510 80 00 3C 00"}));
}

TEST_F(TransposeTest, RefusalsChangeNothing) {
  noteWithOff(doc, 0, 0, 60);
  ready(doc);
  const std::vector<std::string> before = events(doc);
  // The amounts 0 and ±128 are refused with a reason, while 127 is accepted in the cases above.
  for (int amount : {0, 128, -128}) {
    EditResult result = transpose(doc, markedRange(doc), amount, FoldMode::ByOctaves);
    EXPECT_EQ(result.outcome, EditResult::Outcome::Refused) << amount;
    EXPECT_NE(result.reason, "") << amount;
  }
  ASSERT_TRUE(acquireSong(doc));  // a dialog holds the song
  EXPECT_EQ(transpose(doc, markedRange(doc), 5, FoldMode::ByOctaves).reason, songBusyReason);
  releaseSong(doc);
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_FALSE(doc.modified);
}

using VelocityScaleTest = EditTest;

TEST_F(VelocityScaleTest, RampValues) {
  struct Case {
    const char* name;
    int start, end, percents;
    uint32_t markFrom, markThru;
    uint32_t tick;
    int velocity;
    int expected;
  };
  // Worked values: halfway through 1000..2000, the ramp is at 75%, which turns velocity 80 into
  // 60. Over the song's 1000 ticks, the absolute ramp 20..120 gives 20+100*250/1000 = 45 at tick
  // 250. At tick 1 of a 127..0 ramp, the step -127*1/1000 truncates to 0, leaving 127.
  const Case cases[] = {
      {"falling percent ramp in a marked range", 100, 50, 1, 1000, 2000, 1500, 80, 60},
      {"absolute ramp over the whole song", 20, 120, 0, 0, 0, 250, 100, 45},
      {"percentage giving 0 leaves 1", 0, 0, 1, 0, 0, 250, 100, 1},
      {"percentage above 127 gives 127", 300, 300, 1, 0, 0, 250, 100, 127},
      {"values above 127 allowed as percents", 150, 150, 1, 0, 0, 250, 80, 120},
      {"falling ramp truncates toward zero", 127, 0, 0, 0, 0, 1, 100, 127},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    guard.reset();
    note(doc, c.tick, 0, 60, c.velocity);
    control(doc, 1000, 0, 7, 100);  // the song ends at tick 1000
    ready(doc);
    doc.markFrom = c.markFrom;
    doc.markThru = c.markThru;
    ASSERT_TRUE(velocityScale(doc, markedRange(doc), {c.start, c.end, c.percents != 0}).isDone());
    // The controller at 1000 can come before the note, so the loop looks for the first note-on.
    const Event* scaled = doc.song.firstEvent;
    while (scaled->status != 0x90) scaled = scaled->next();
    EXPECT_EQ(scaled->data()[1], c.expected);
  }
}

TEST_F(VelocityScaleTest, RampOfNoLengthTakesTheStartValue) {
  note(doc, 0, 0, 60, 90);
  ready(doc);
  // Without marks, the song spans only tick 0, so the ramp has no length and the note gets the
  // start value of 30.
  ASSERT_TRUE(velocityScale(doc, markedRange(doc), {30, 90, false}).isDone());
  EXPECT_EQ(doc.song.firstEvent->data()[1], 30);
}

TEST_F(VelocityScaleTest, NoteOffsAndOtherTracksStayAndRefusalsChangeNothing) {
  note(doc, 0, 0, 60, 0);  // a note-off written as a note-on
  note(doc, 0, 1, 60, 100);
  note(doc, 0, 0, 62, 100);
  ready(doc);
  selectTracks(doc, {0});
  // Only track 0 is selected. Its velocity-0 note-on stays 0, the other note becomes 50 (0x32),
  // and track 1's note keeps 100.
  ASSERT_TRUE(velocityScale(doc, markedRange(doc), {50, 50, false}).isDone());
  EXPECT_EQ(events(doc), (std::vector<std::string>{"0 0 90 00 3C 00", "0 0 90 00 3E 32",
                                                "1 0 90 00 3C 64"}));

  const std::vector<std::string> before = events(doc);
  // A value of -1 or 128 at either end is refused in both modes shown, and the reason matches
  // velocityRampRefusal for the same ramp.
  const VelocityRamp refused[] = {{-1, 50, true}, {50, -1, true}, {128, 50, false},
                                   {50, 128, false}};
  for (const VelocityRamp& ramp : refused) {
    EditResult result = velocityScale(doc, markedRange(doc), ramp);
    EXPECT_EQ(result.outcome, EditResult::Outcome::Refused) << ramp.start << " " << ramp.end;
    EXPECT_EQ(result.reason, velocityRampRefusal(ramp));
  }
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(isSongBusy(doc));
}

}  // namespace
}  // namespace duzidu::test
