#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/fileCommands.h"
#include "app/stepEntry.h"
#include "app/stepEntryChoice.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "platform/profile.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

// Track 1 of a song of division 96 plays on channel 3 (a program change at tick 0); the step
// entry writes into it.
class StepEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    addEvent(doc.song, 0, 1, 0xC2, {5});
    test::readySong(doc.song);
    doc.currentTrack = 1;
  }
  // A key pressed at `ms` (Note On on channel 1).
  void press(int pitch, int velocity, uint64_t ms, uint8_t status = 0x90) {
    const uint8_t message[3] = {status, uint8_t(pitch), uint8_t(velocity)};
    entry.receive(doc, message, 3, ms * 1000);
  }
  // The song's events less the program change.
  std::vector<std::string> notes() {
    std::vector<std::string> all = describeEvents(doc.song);
    all.erase(all.begin());
    return all;
  }

  GlobalStateGuard state;
  Document& doc = state.doc;
  StepEntry entry;
};

TEST_F(StepEntryTest, AChordAndThreeNotesAtAnEighthEachTakeAStepAndAnUndoStep) {
  entry.length = {8, StepLength::Plain};
  // Three keys within 50 ms of the first form a chord; a Note Off, a Note On of velocity 0 and
  // a second strike of a held key add nothing.
  press(60, 100, 0);
  press(64, 90, 20);
  press(60, 0, 30);
  press(60, 64, 40, 0x80);
  press(64, 70, 45);
  press(67, 80, 50);
  EXPECT_FALSE(entry.insertDue(doc, 49'000));
  EXPECT_TRUE(entry.chordPending());
  std::vector<uint32_t> positions;
  // Each later key, 51 ms or more after the chord's first, starts the next step.
  for (auto [pitch, ms] : {std::pair{62, 101}, {65, 300}, {69, 500}}) {
    press(pitch, 60, ms);
    positions.push_back(doc.currentTick);
  }
  EXPECT_TRUE(entry.insertDue(doc, 551'000));
  positions.push_back(doc.currentTick);
  EXPECT_EQ(positions, (std::vector<uint32_t>{48, 96, 144, 192}));
  EXPECT_EQ(notes(), (std::vector<std::string>{
                         "1 0 92 00 3C 64", "1 0 92 00 40 5A", "1 0 92 00 43 50",
                         "1 48 82 00 3C 40", "1 48 82 00 40 40", "1 48 82 00 43 40",
                         "1 48 92 00 3E 3C", "1 96 82 00 3E 40", "1 96 92 00 41 3C",
                         "1 144 82 00 41 40", "1 144 92 00 45 3C", "1 192 82 00 45 40"}));
  EXPECT_EQ(doc.history.undoSteps.size(), 4u);
  EXPECT_EQ(entry.stepCount(), 4u);

  // Taking back a step is its Undo (Redo brings it back); the position goes back with it.
  ASSERT_TRUE(entry.takeBack(doc));
  EXPECT_EQ(doc.currentTick, 144u);
  EXPECT_EQ(notes().size(), 10u);
  EXPECT_EQ(doc.history.undoSteps.size(), 3u);
  EXPECT_EQ(doc.history.redoSteps.size(), 1u);
  ASSERT_TRUE(entry.takeBack(doc));
  EXPECT_EQ(doc.currentTick, 96u);
  EXPECT_EQ(notes().size(), 8u);
  EXPECT_EQ(notes().back(), "1 96 82 00 3E 40");
}

TEST_F(StepEntryTest, LengthsInTicks) {
  struct Case {
    StepLength length;
    int division;
    uint32_t ticks;
    const char* text;
  };
  for (const Case& c : {Case{{1, StepLength::Plain}, 96, 384, "1/1"},
                        Case{{4, StepLength::Dotted}, 96, 144, "1/4."},
                        Case{{8, StepLength::Triplet}, 96, 32, "1/8t"},
                        Case{{16, StepLength::Triplet}, 120, 20, "1/16t"},
                        Case{{64, StepLength::Plain}, 96, 6, "1/64"},
                        Case{{64, StepLength::Dotted}, 96, 9, "1/64."},
                        Case{{64, StepLength::Triplet}, 100, 4, "1/64t"},  // 4.17 rounded
                        Case{{64, StepLength::Triplet}, 1, 1, "1/64t"},    // never 0 ticks
                        Case{{4, StepLength::Plain}, -(25 << 8) + 40, 500, "1/4"}}) {
    EXPECT_EQ(stepTicks(c.length, c.division), c.ticks) << c.text << " at " << c.division;
    EXPECT_EQ(stepLengthText(c.length), c.text);
  }
  std::vector<int> denominators;
  for (int digit = 0; digit <= 8; ++digit) denominators.push_back(denominatorForDigit(digit));
  EXPECT_EQ(denominators, (std::vector<int>{0, 1, 2, 4, 8, 16, 32, 64, 0}));
}

TEST_F(StepEntryTest, DottedTripletAndRestStepsAndTakingThemBack) {
  entry.length = {4, StepLength::Dotted};
  press(60, 100, 0);
  entry.insertPending(doc);
  EXPECT_EQ(doc.currentTick, 144u);
  entry.length = {8, StepLength::Triplet};
  entry.rest(doc);
  EXPECT_EQ(doc.currentTick, 176u);
  // A rest first inserts the chord still gathering.
  press(62, 100, 1000);
  entry.rest(doc);
  EXPECT_EQ(doc.currentTick, 240u);
  EXPECT_EQ(notes(), (std::vector<std::string>{"1 0 92 00 3C 64", "1 144 82 00 3C 40",
                                               "1 176 92 00 3E 64", "1 208 82 00 3E 40"}));
  std::vector<uint32_t> positions;
  std::vector<size_t> noteEvents;
  while (entry.takeBack(doc)) {
    positions.push_back(doc.currentTick);
    noteEvents.push_back(notes().size());
  }
  EXPECT_EQ(positions, (std::vector<uint32_t>{208, 176, 144, 0}));
  EXPECT_EQ(noteEvents, (std::vector<size_t>{4, 2, 2, 0}));
}

TEST_F(StepEntryTest, ChannelAsPlayedAndFixedVelocity) {
  entry.channelFromTrack = false;
  entry.fixedVelocity = true;
  entry.velocity = 90;
  press(60, 30, 0, 0x95);
  entry.insertPending(doc);
  EXPECT_EQ(notes(), (std::vector<std::string>{"1 0 95 00 3C 5A", "1 48 85 00 3C 40"}));
}

// A step that is no longer the newest undo step (another edit came after it, or it was the
// first edit of an empty song, which takes no undo step) is taken back by removing its notes,
// and nothing else.
TEST_F(StepEntryTest, TakingBackAStepThatUndoWouldNotReach) {
  press(60, 100, 0);
  entry.insertPending(doc);
  doc.currentTick = 300;
  ASSERT_TRUE(beforeEdit(doc));
  addEvent(doc.song, 300, 2, 0xB0, {7, 100});
  afterEdit(doc);
  ASSERT_TRUE(entry.takeBack(doc));
  EXPECT_EQ(notes(), (std::vector<std::string>{"2 300 B0 00 07 64"}));
  EXPECT_EQ(doc.currentTick, 0u);
  // Undo brings the removed step back.
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(notes().size(), 3u);
}

TEST(StepEntryEmptySong, TheFirstStepIsTakenBackThoughItTookNoUndoStep) {
  GlobalStateGuard state;
  StepEntry entry;
  const uint8_t message[3] = {0x90, 72, 100};
  entry.receive(state.doc, message, 3, 0);
  ASSERT_TRUE(entry.insertPending(state.doc));
  EXPECT_EQ(describeEvents(state.doc.song),
            (std::vector<std::string>{"0 0 90 00 48 64", "0 48 80 00 48 40"}));
  ASSERT_TRUE(entry.takeBack(state.doc));
  EXPECT_TRUE(describeEvents(state.doc.song).empty());
  EXPECT_EQ(state.doc.currentTick, 0u);
}

TEST_F(StepEntryTest, ANewSongForgetsTheStepsOfTheOldOne) {
  press(60, 100, 0);
  entry.insertPending(doc);
  entry.songChanged(doc);  // its own edit: the step stays
  EXPECT_EQ(entry.stepCount(), 1u);
  press(62, 100, 1000);
  doc.modified = false;
  newSong(doc);
  entry.songChanged(doc);
  EXPECT_FALSE(entry.chordPending());
  EXPECT_FALSE(entry.takeBack(doc));
}

TEST_F(StepEntryTest, AStepBeyondTheLastTickIsRefused) {
  goToTick(doc, 0x7FFFFFF0);
  press(60, 100, 0);
  EXPECT_FALSE(entry.insertPending(doc));
  EXPECT_EQ(entry.refusal(), "A note would end beyond the last tick a song can hold.");
  EXPECT_TRUE(notes().empty());
  entry.rest(doc);
  EXPECT_EQ(doc.currentTick, 0x7FFFFFF0u);
  EXPECT_EQ(entry.stepCount(), 0u);
}

// The value and the velocity choice come back from the profile; what the profile cannot mean
// leaves the choice as it was.
TEST(StepEntryChoice, KeptInTheProfile) {
  GlobalStateGuard state;
  for (StepLength length : {StepLength{1, StepLength::Plain}, StepLength{64, StepLength::Dotted},
                            StepLength{16, StepLength::Triplet}}) {
    StepEntry chosen;
    chosen.length = length;
    chosen.fixedVelocity = true;
    chosen.velocity = 33;
    saveStepEntryChoice(chosen);
    StepEntry restored;
    loadStepEntryChoice(restored);
    EXPECT_EQ(restored.length, length) << stepLengthText(length);
    EXPECT_TRUE(restored.fixedVelocity);
    EXPECT_EQ(restored.velocity, 33);
  }
  std::string stored;
  ASSERT_TRUE(profile().read(profileAppEditor, "StepLength", stored));
  EXPECT_EQ(stored, "1/16t");

  struct Bad {
    const char* length;
    const char* fixed;
    const char* velocity;
  } bad[] = {{"1/3", "2", "0"}, {"1/128", "-1", "128"}, {"1/8x", "yes", "abc"}, {"", "", ""},
             {"1/16.t", "5", "-5"}, {"2/8", " ", "1000"}};
  for (const Bad& b : bad) {
    state.memoryProfile.write(profileAppEditor, "StepLength", b.length);
    state.memoryProfile.write(profileAppEditor, "StepFixedVelocity", b.fixed);
    state.memoryProfile.write(profileAppEditor, "StepVelocity", b.velocity);
    StepEntry entry;
    entry.length = {4, StepLength::Dotted};
    entry.velocity = 90;
    loadStepEntryChoice(entry);
    EXPECT_EQ(entry.length, (StepLength{4, StepLength::Dotted})) << b.length;
    EXPECT_FALSE(entry.fixedVelocity) << b.fixed;
    EXPECT_EQ(entry.velocity, 90) << b.velocity;
  }
}

}  // namespace
}  // namespace duzidu
