#include <gtest/gtest.h>

#include <functional>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::addSysEx;
using test::describeEvents;

void settle(Document& doc) {
  retimeSong(doc.song);
  rebuildIndex(doc.song);
}

void edit(Document& doc, const std::function<void()>& change, const EditScope& scope = {}) {
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc, scope));
  change();
  afterEdit(doc);
}

class Redo : public ::testing::Test {
 protected:
  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(Redo, AppliesAgainWhatUndoTookBackUntilANewEdit) {
  addEvent(doc.song, 0, 0, 0x90, {60, 1});
  settle(doc);
  std::vector<std::vector<std::string>> states{describeEvents(doc.song)};
  for (uint8_t key : {61, 62, 63}) {
    edit(doc, [&] { addEvent(doc.song, key, 0, 0x90, {key, 1}); });
    states.push_back(describeEvents(doc.song));
  }
  EXPECT_FALSE(canRedo(doc));
  EXPECT_FALSE(commandEnabled(doc, cmdRedo));
  EXPECT_FALSE(redo(doc));

  for (int k = 2; k >= 0; --k) {
    ASSERT_TRUE(undo(doc));
    EXPECT_EQ(describeEvents(doc.song), states[k]);
  }
  EXPECT_FALSE(undo(doc));
  EXPECT_TRUE(commandEnabled(doc, cmdRedo));
  doc.modified = false;
  for (int k = 1; k <= 2; ++k) {
    ASSERT_TRUE(redo(doc));
    EXPECT_EQ(describeEvents(doc.song), states[k]);
    EXPECT_EQ(doc.song.eventIndex.size(), doc.song.eventCount);
  }
  EXPECT_TRUE(doc.modified);  // a redo is an edit like any other
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(commandEnabled(doc, cmdRedo));  // not while the song is busy
  EXPECT_FALSE(redo(doc));
  releaseSong(doc);

  // A new edit starts a new line of history: the step Redo had left goes.
  edit(doc, [&] { addEvent(doc.song, 99, 0, 0x90, {99, 1}); });
  EXPECT_FALSE(canRedo(doc));
  EXPECT_FALSE(redo(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), states[2]);
  ASSERT_TRUE(redo(doc));
  ASSERT_TRUE(undo(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), states[1]);
}

// Fault guarded: Undo and Redo of a whole-song edit copied the song into a second step before
// putting the first back, so each cost more time and memory than the edit it took back.
TEST_F(Redo, AnEditThatKeptEverySizeSwapsInPlaceWithoutMemory) {
  ensureTrackCount(doc.song, 3);
  addEvent(doc.song, 0, 0, 0xFF, {'a', 'b'}, 0x03);
  addEvent(doc.song, 0, 1, 0x90, {60, 100});
  addSysEx(doc.song, 10, 40);
  addEvent(doc.song, 20, 2, 0xC0, {5});
  doc.song.tracks[1].endTick = 500;
  doc.song.tracks[2].endTick = 30;
  settle(doc);
  const std::vector<std::string> before = describeEvents(doc.song);

  // New values and a moved track end, every event of its old size.
  edit(doc, [&] {
    for (Event* e = doc.song.firstEvent; e; e = e->next()) e->data()[0] ^= 0x01;
    doc.song.division = 480;
    doc.song.tracks[1].endTick = 700;
  });
  const std::vector<std::string> after = describeEvents(doc.song);
  const EventBuffer* stepBlock = doc.history.undoSteps.front().events();

  for (int round = 0; round < 2; ++round) {
    failAllocationAfter(0);  // the next allocation of an event or an array fails
    ASSERT_TRUE(undo(doc));
    failAllocationAfter(-1);
    EXPECT_EQ(describeEvents(doc.song), before);
    EXPECT_EQ(doc.song.division, 96);
    EXPECT_EQ(doc.song.tracks[1].endTick, 500u);
    EXPECT_EQ(doc.song.tracks[2].endTick, 30u);
    ASSERT_EQ(doc.history.redoSteps.size(), 1u);
    EXPECT_EQ(doc.history.redoSteps.front().events(), stepBlock);  // the one step, no copy

    failAllocationAfter(0);
    ASSERT_TRUE(redo(doc));
    failAllocationAfter(-1);
    EXPECT_EQ(describeEvents(doc.song), after);
    EXPECT_EQ(doc.song.division, 480);
    EXPECT_EQ(doc.song.tracks[1].endTick, 700u);
    EXPECT_EQ(doc.song.tracks[2].endTick, 30u);
    EXPECT_EQ(doc.history.undoSteps.front().events(), stepBlock);
  }
}

// Fault guarded: Undo of an edit that changed the number of events (Delete, Paste) copied the
// whole song into records for Redo, which made it cost twice what the old Undo did. The song's
// own list goes to the step instead, and Redo and Undo trade the lists without copying.
TEST_F(Redo, AnEditThatChangedTheCountTradesTheSongsListBackAndForth) {
  ensureTrackCount(doc.song, 2);
  addEvent(doc.song, 0, 0, 0xFF, {'a', 'b'}, 0x03);
  addEvent(doc.song, 0, 1, 0x90, {60, 100});
  addSysEx(doc.song, 10, 40);
  addEvent(doc.song, 20, 1, 0x80, {60, 0});
  doc.song.tracks[1].endTick = 500;
  settle(doc);
  const std::vector<std::string> before = describeEvents(doc.song);
  auto blocks = [&] {
    std::vector<const Event*> list;
    for (const Event* e = doc.song.firstEvent; e; e = e->next()) list.push_back(e);
    return list;
  };

  edit(doc, [&] {
    removeEvent(doc.song, doc.song.firstEvent->next());
    doc.song.division = 480;
    ensureTrackCount(doc.song, 3);
    doc.song.tracks[1].endTick = 700;
  });
  const std::vector<std::string> after = describeEvents(doc.song);
  const std::vector<const Event*> afterBlocks = blocks();

  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), before);
  ASSERT_TRUE(doc.history.redoSteps.front().heldAsList());
  const std::vector<const Event*> beforeBlocks = blocks();
  for (int round = 0; round < 2; ++round) {
    failAllocationAfter(0);  // the next allocation of an event or an array fails
    ASSERT_TRUE(redo(doc));
    failAllocationAfter(-1);
    EXPECT_EQ(describeEvents(doc.song), after);
    EXPECT_EQ(blocks(), afterBlocks);
    EXPECT_EQ(doc.song.division, 480);
    EXPECT_EQ(doc.song.trackCount, 3);
    EXPECT_EQ(doc.song.tracks[1].endTick, 700u);
    EXPECT_EQ(doc.song.eventIndex.size(), 3u);

    failAllocationAfter(0);
    ASSERT_TRUE(undo(doc));
    failAllocationAfter(-1);
    EXPECT_EQ(describeEvents(doc.song), before);
    EXPECT_EQ(blocks(), beforeBlocks);
    EXPECT_EQ(doc.song.division, 96);
    EXPECT_EQ(doc.song.trackCount, 2);
    EXPECT_EQ(doc.song.tracks[1].endTick, 500u);
    EXPECT_EQ(doc.song.eventIndex.size(), 4u);
  }

  // Over the budget the held list becomes records (less than half its memory) before any step
  // goes, and still puts its side back.
  doc.history.settings.memoryMB = 0;
  const uint64_t held = doc.history.bytes();
  ASSERT_TRUE(redo(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_FALSE(doc.history.redoSteps.front().heldAsList());
  EXPECT_LT(doc.history.bytes(), held);
  ASSERT_TRUE(redo(doc));
  EXPECT_EQ(describeEvents(doc.song), after);
  EXPECT_EQ(doc.song.tracks[1].endTick, 700u);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), before);
}

TEST_F(Redo, DepthFromTheSettingsHoldsEachWay) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  settle(doc);
  doc.history.settings.depth = 20;
  for (int k = 1; k <= 25; ++k)
    edit(doc, [&, k] { addEvent(doc.song, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  int undone = 0;
  while (undo(doc)) ++undone;
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(doc.song.eventCount, 6u);
  int redone = 0;
  while (redo(doc)) ++redone;
  EXPECT_EQ(redone, 20);
  EXPECT_EQ(doc.song.eventCount, 26u);
}

// Fault guarded against: a budget that counted the undo steps alone let Undo of a big edit hold
// a whole-song copy on the redo side beside all the undo steps.
TEST_F(Redo, TheMemoryBudgetCountsBothWays) {
  // Each state before the last edit is one SysEx of 300000 bytes and a few notes: about 0.3 MB
  // a step; the last edit adds 600000 bytes more, so its redo step is about 0.9 MB.
  addSysEx(doc.song, 0, 300000);
  settle(doc);
  doc.history.settings.memoryMB = 1;
  for (int k = 1; k <= 2; ++k)
    edit(doc, [&, k] { addEvent(doc.song, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  edit(doc, [&] { addSysEx(doc.song, 10, 600000); });
  ASSERT_EQ(doc.history.undoSteps.size(), 3u);

  ASSERT_TRUE(undo(doc));
  // The oldest undo step made room for the redo step; the newest of each way stays.
  EXPECT_EQ(doc.history.undoSteps.size(), 1u);
  EXPECT_EQ(doc.history.redoSteps.size(), 1u);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_FALSE(undo(doc));
  // Now the big redo step is the oldest of its way, and goes.
  EXPECT_EQ(doc.history.redoSteps.size(), 1u);
  ASSERT_TRUE(redo(doc));
  EXPECT_EQ(doc.song.eventCount, 3u);
  EXPECT_FALSE(redo(doc));
}

}  // namespace
}  // namespace duzidu
