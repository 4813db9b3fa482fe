/*
 * Tests the header panel that shows and edits a song's division and format. headerPanelValues
 * turns the song into display strings, headerPanelApply parses typed text, and applyHeader takes
 * numbers; an accepted change rescales every tick and leaves an undo step. Each test starts from a
 * three-track, format 1 song at division 96. Tests that run several cases reset the global state
 * and call SetUp again, so each case starts from the same song.
 */
#include "app/headerPanel.h"

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

// Events sit on tracks 0, 1 and 2 at ticks 0, 96 and 288, so lastTick reads 288 before any
// rescale.
class HeaderPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
    addEvent(doc.song, 96, 1, 0x90, {60, 100});
    addEvent(doc.song, 288, 2, 0x91, {62, 100});
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  uint32_t lastTick() const { return doc.song.lastEvent->tick; }

  GlobalStateGuard state;

  Document& doc = state.doc;
};

TEST_F(HeaderPanel, ValuesShown) {
  HeaderPanelValues values = headerPanelValues(doc.song);
  EXPECT_EQ(values.divider, "96");
  EXPECT_FALSE(values.type0);
  EXPECT_EQ(values.tracks, "3");
}

TEST_F(HeaderPanel, NewDividerRescalesEveryTick) {
  EXPECT_TRUE(headerPanelApply(doc, "192", false));
  EXPECT_EQ(doc.song.division, 192);
  // Doubling the division from 96 to 192 doubles every tick, so the last event moves from 288 to
  // 576.
  EXPECT_EQ(lastTick(), 576u);
  EXPECT_EQ(headerPanelValues(doc.song).divider, "192");
  // Exactly one notification with this text is recorded, and the song is no longer busy
  // afterwards.
  EXPECT_EQ(state.hooks.count("changed song position enabled file"), 1);
  EXPECT_FALSE(isSongBusy(doc));
}

// A division of "abc" or 99999 was dropped silently while the format changed.
TEST_F(HeaderPanel, DividerOutsideTheRangeIsRefusedWithAMessageAndNothingChanges) {
  // Zero, a value above 8192, a negative, letters, empty text, trailing junk and an overlong
  // zero-padded 192 are all refused with the same message.
  for (const char* typed : {"0", "8193", "-5", "abc", "", "1x", "000000000000000192"}) {
    // Each case starts from a fresh song and an empty hook log, so the error list holds only this
    // case's message.
    state.reset();
    SetUp();
    state.hooks.clear();
    // The true argument asks for format 0, so a format still at 1 shows that the refused apply
    // changed nothing.
    EXPECT_FALSE(headerPanelApply(doc, typed, true)) << typed;
    EXPECT_EQ(doc.song.division, 96) << typed;
    EXPECT_EQ(doc.song.format, 1) << typed;
    EXPECT_FALSE(canUndo(doc)) << typed;
    EXPECT_EQ(state.hooks.errorTexts,
              std::vector<std::string>{"Division must be a whole number from 1 to 8192."})
        << typed;
  }
  // The division as shown, with blanks around a number, is taken.
  for (const char* typed : {"96", " 192 "}) {
    state.reset();
    SetUp();
    state.hooks.clear();
    EXPECT_TRUE(headerPanelApply(doc, typed, true)) << typed;
    EXPECT_EQ(doc.song.format, 0) << typed;
    EXPECT_TRUE(state.hooks.errorTexts.empty()) << typed;
  }
}

TEST_F(HeaderPanel, LargestDividerIsTaken) {
  EXPECT_TRUE(headerPanelApply(doc, "8192", false));
  EXPECT_EQ(doc.song.division, 8192);
  // 288 * 8192 / 96 = 24576 is the last tick at the largest accepted division.
  EXPECT_EQ(lastTick(), 288u * 8192 / 96);
}

TEST_F(HeaderPanel, ApplyWithoutChangesStillCountsAsAnEdit) {
  // Reapplying the shown 96 without the format 0 flag leaves the song as it was, yet it still
  // records an undo step and marks the document modified.
  EXPECT_TRUE(headerPanelApply(doc, "96", false));
  EXPECT_TRUE(canUndo(doc));
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.song.format, 1);
}

TEST_F(HeaderPanel, ApplyWithValuesTakesADivisionInItsRangeOrTheSongsOwn) {
  struct Case {
    int64_t division;
    int format;
    const char* refusal;  // empty: done
    int divisionAfter;
  };
  // An empty refusal means the edit is done; in a refused case the division stays at the fixture's
  // 96.
  const Case cases[] = {
      {192, 0, "", 192},
      {1, 1, "", 1},
      {96, 0, "", 96},
      {0, 1, "Division must be a whole number from 1 to 8192.", 96},
      {8193, 0, "Division must be a whole number from 1 to 8192.", 96},
      {192, 2, "the format is 0 or 1", 96},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.division << " format " << c.format);
    state.reset();
    SetUp();
    EditResult result = applyHeader(doc, c.division, c.format);
    EXPECT_EQ(result.reason, c.refusal);
    EXPECT_EQ(doc.song.division, c.divisionAfter);
    // A refused case keeps format 1 and leaves nothing to undo; a done case takes the requested
    // format.
    EXPECT_EQ(doc.song.format, result.isDone() ? c.format : 1);
    EXPECT_EQ(canUndo(doc), result.isDone());
  }
  // A division outside the range that the song has already is kept.
  doc.song.division = 9000;
  // 9000 is above 8192 but is accepted because it equals the song's current division.
  EXPECT_TRUE(applyHeader(doc, 9000, 0).isDone());
  EXPECT_EQ(doc.song.division, 9000);
  EXPECT_EQ(doc.song.format, 0);
}

TEST_F(HeaderPanel, ApplyDoesNothingWhileTheSongIsBusy) {
  // While the song is acquired, both entry points refuse with songBusyReason and the song and undo
  // history stay untouched.
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(headerPanelApply(doc, "192", true));
  EXPECT_EQ(applyHeader(doc, 192, 0).reason, songBusyReason);
  EXPECT_EQ(doc.song.division, 96);
  EXPECT_EQ(doc.song.format, 1);
  EXPECT_FALSE(canUndo(doc));
}

}  // namespace
}  // namespace duzidu
