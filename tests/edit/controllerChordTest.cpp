/*
 * Checks the controller chord command. The command reads a pattern value from each note or
 * controller in a range: the note's key, its velocity or a chosen controller. Right before that
 * event, on its track and channel, it inserts one controller event per row that has a controller
 * number. The row's curve type and depth shape each value. The ChordCurves tests check the helpers
 * chordRowValue and parseChordController against tables, while the fixture tests build a small
 * song, set a ChordSettings, run the command on the marked range and compare the song's event
 * lines.
 */
#include "edit/controllerChord.h"

#include "document/editBracket.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

class ControllerChordTest : public EditTest {
 protected:
  // Reads the marks anew on each call, so a test that sets markFrom and markThru first gets that
  // range; the result tells whether the command was done, refused or had nothing to do.
  EditResult chorded() { return controllerChord(doc, markedRange(doc), chord); }

  // Starts with every row off, as the refusal test shows, so each test turns on only the rows it
  // needs by giving them a controller number.
  ChordSettings chord;
};

TEST(ChordCurves, RowValues) {
  struct Case {
    int type, depth, w, expected;
  };
  // Signed Linear bends around 64: 64 plus (w - 64) times depth / 100, clamped to 0..127. Depth 50
  // at w 100 gives 64 + 18 = 82, and depth 300 at w 127 gives 253, clamped to 127.
  const Case cases[] = {
      {curveOrganPipes, 100, 60, 97},      // u = 67, odd
      {curveOrganPipes, 100, 61, 31},      // u = 66, even
      {curveSignedLinear, 50, 100, 82},
      {curveSignedLinear, 300, 127, 127},  // 253 clamped
      {curveSignedLinear, 300, 0, 0},      // -128 clamped
      {curveUnsignedLinear, -100, 27, 100},
      {curveUnsignedLinear, 50, 101, 50},
      {curveInvOrganPipes, 100, 61, 34},   // odd: 64 - 30
      {curveInvOrganPipes, 100, 60, 94},   // even: 30 + 64
      {7, 100, 42, 42},                    // unknown types act as Unsigned Linear
      {curveSignedLinear, -50, 100, 46},   // (36 * -50) / 100 truncates toward zero: -18
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chordRowValue(c.type, c.depth, c.w), c.expected)
        << c.type << " " << c.depth << " " << c.w;
  }
}

TEST(ChordCurves, ControllerTextTurnsRowsOnAndOff) {
  // Only whole numbers 0 to 127 turn a row on; other text, numbers out of range and a blank give
  // -1, off, while a leading zero reads as decimal, so "07" is 7.
  const std::pair<const char*, int> cases[] = {
      {"abc", -1}, {"200", -1}, {"-1", -1}, {"0", 0}, {"07", 7}, {" ", -1}, {"127", 127}};
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(parseChordController(text), expected) << text;
}

TEST_F(ControllerChordTest, NotePitchPatternAddsRowsBeforeEachNote) {
  note(doc, 0, 1, 60, 100, 3);
  note(doc, 0, 1, 61, 0, 3);  // a note-off: no pattern event
  note(doc, 96, 1, 61, 100, 3);
  ready(doc);
  // Rows 0 and 2 are on and row 1 stays off, so each note-on gets two controllers. Key 60 through
  // Organ Pipes at depth 100 gives 97 (0x61) and key 61 gives 31 (0x1F), while Unsigned Linear at
  // depth 50 gives 30 (0x1E) for both keys.
  chord.controller[0] = 10;
  chord.type[0] = curveOrganPipes;
  chord.controller[2] = 7;
  chord.type[2] = curveUnsignedLinear;
  chord.depth[2] = 50;
  ASSERT_TRUE(chorded().isDone());
  // Each row reads the note's key, rows in order, right before the note, on its channel.
  EXPECT_EQ(events(doc), (std::vector<std::string>{"1 0 B3 00 0A 61", "1 0 B3 00 07 1E",
                                                "1 0 93 00 3C 64", "1 0 93 00 3D 00",
                                                "1 96 B3 00 0A 1F", "1 96 B3 00 07 1E",
                                                "1 96 93 00 3D 64"}));
  // The inserted controllers are timed as well as placed: the first controller at tick 96 gets the
  // same time in ms as the note it precedes.
  EXPECT_EQ(doc.song.eventIndex[4]->timeMs, doc.song.eventIndex[6]->timeMs);
  EXPECT_TRUE(indexIsCurrent(doc));
}

TEST_F(ControllerChordTest, NoteVelocityPatternReadsTheVelocity) {
  note(doc, 0, 0, 60, 40);
  ready(doc);
  // Velocity 40 comes out as 0x28 with row 0's default curve and depth, and the controller lands
  // before the note.
  chord.source = chordSourceVelocity;
  chord.controller[0] = 11;
  ASSERT_TRUE(chorded().isDone());
  EXPECT_EQ(events(doc).front(), "0 0 B0 00 0B 28");
}

// A source read from the profile as INT32_MIN overflowed when turned into a controller number.
TEST_F(ControllerChordTest, SourcesBeyondTheListFindNoPatternEvents) {
  control(doc, 0, 0, 0, 90);
  control(doc, 0, 0, 127, 90);
  ready(doc);
  const std::vector<std::string> before = events(doc);
  chord.controller[0] = 10;
  // Each out-of-list source still reports done but adds nothing, leaving the song exactly as it
  // was.
  for (int32_t source : {-1, 130, INT32_MIN, INT32_MAX}) {
    chord.source = source;
    ASSERT_TRUE(chorded().isDone()) << source;
    EXPECT_EQ(events(doc), before) << source;
  }
}

TEST_F(ControllerChordTest, RemoveOldClearsTargetsInTheRangeOfTakingPartTracks) {
  control(doc, 0, 0, 7, 90);    // outside the range
  control(doc, 100, 0, 7, 90);  // volume: removed
  control(doc, 100, 0, 10, 5);  // pan: removed
  control(doc, 100, 0, 1, 20);  // modulation: pattern, stays
  control(doc, 100, 1, 7, 90);  // track not selected
  ready(doc);
  selectTracks(doc, {0});
  doc.markFrom = 50;
  doc.markThru = 200;
  // Modulation, controller 1, is the pattern. Its value 20 gives 20 on volume and, through Signed
  // Linear at depth 100, 64 + (20 - 64) = 20 on pan. removeOld deletes only the old volume and pan
  // at tick 100 on selected track 0.
  chord.source = chordSourceController + 1;
  chord.removeOld = 1;
  chord.controller[0] = 7;
  chord.controller[1] = 10;
  chord.type[1] = curveSignedLinear;
  ASSERT_TRUE(chorded().isDone());
  EXPECT_EQ(events(doc), (std::vector<std::string>{"0 0 B0 00 07 5A", "0 100 B0 00 07 14",
                                                "0 100 B0 00 0A 14", "0 100 B0 00 01 14",
                                                "1 100 B0 00 07 5A"}));
}

TEST_F(ControllerChordTest, PatternControllerThatIsATargetIsRemovedAndMakesNothing) {
  control(doc, 0, 0, 7, 90);
  note(doc, 0, 0, 60);
  ready(doc);
  // Controller 7 is both source and target: removeOld deletes the volume event, so no pattern
  // event is left and only the note remains.
  chord.source = chordSourceController + 7;
  chord.removeOld = 1;
  chord.controller[0] = 7;
  ASSERT_TRUE(chorded().isDone());
  EXPECT_EQ(events(doc), std::vector<std::string>{"0 0 90 00 3C 64"});
}

TEST_F(ControllerChordTest, RefusedWithoutRowsWhileBusyAndWithoutMemory) {
  note(doc, 0, 0, 60);
  ready(doc);
  const std::vector<std::string> before = events(doc);
  // With every row off, the command refuses with this reason.
  EXPECT_EQ(chorded().reason, "every row is off");
  chord.controller[0] = 10;
  ASSERT_TRUE(acquireSong(doc));  // a dialog holds the song
  EXPECT_EQ(chorded().reason, songBusyReason);
  releaseSong(doc);
  // A 64-byte limit on the event buffer leaves too little room, so the command refuses; the checks
  // after it show that the song's events, undo history and hold are as before.
  setEventBufferMemoryLimit(64);
  EXPECT_EQ(chorded().outcome, EditResult::Outcome::Refused);
  EXPECT_EQ(events(doc), before);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(isSongBusy(doc));
}

}  // namespace
}  // namespace duzidu::test
