#include <gtest/gtest.h>

#include <functional>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "document/undoClipboard.h"
#include "model/timing.h"
#include "platform/profile.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::addSysEx;
using test::describeBuffer;
using test::describeEvents;

void settle() {
  retimeSong(currentSong);
  rebuildIndex(currentSong);
}


// One complete edit through the bracket.
void edit(const std::function<void()>& change) {
  ASSERT_TRUE(acquireSong());
  ASSERT_TRUE(beforeEdit());
  change();
  afterEdit();
}


class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int track = 0; track < 4; ++track)
      for (uint32_t tick : {0u, 480u, 959u, 960u}) addEvent(currentSong, tick, track, 0x90, {60, 1});
    sortEvents(currentSong);
    settle();
  }
  GlobalStateGuard state;
};

TEST_F(Clipboard, CopyTakesTheMarkedRangeOfTheSelectedTracks) {
  ASSERT_TRUE(copyToClipboard());
  EXPECT_EQ(eventBufferRecordCount(clipboard), 16u);
  EXPECT_FALSE(isSongBusy());
  EXPECT_TRUE(state.hooks.menuEnabled(305));  // Paste

  currentSong.tracks[1].flags = trackSelected;
  currentSong.tracks[3].flags = trackSelected;
  markFrom = 480;
  markThru = 960;
  ASSERT_TRUE(copyToClipboard());
  EXPECT_EQ(describeBuffer(clipboard),
            (std::vector<std::string>{"1 480 90 00 3C 01", "3 480 90 00 3C 01",
                                      "1 959 90 00 3C 01", "3 959 90 00 3C 01"}));
  EXPECT_EQ(clipboard->trackCount, 4);
  EXPECT_EQ(undoStack[0], nullptr);  // Copy changes nothing
  EXPECT_FALSE(modified);
}

TEST_F(Clipboard, CopyOfNothingStillReplacesTheClipboard) {
  ASSERT_TRUE(copyToClipboard());
  markFrom = 100;
  markThru = 200;
  ASSERT_TRUE(copyToClipboard());
  ASSERT_NE(clipboard, nullptr);
  EXPECT_TRUE(eventBufferEmpty(clipboard));
}

TEST_F(Clipboard, CopyIsRefusedWhileBusyOrOnAnEmptySong) {
  ASSERT_TRUE(acquireSong());
  EXPECT_FALSE(copyToClipboard());
  EXPECT_EQ(clipboard, nullptr);
  releaseSong();
  clearSong(currentSong);
  EXPECT_FALSE(copyToClipboard());
  EXPECT_EQ(clipboard, nullptr);
  EXPECT_FALSE(isSongBusy());
}

TEST_F(Clipboard, CopyThatCannotGetMemoryKeepsTheOldClipboard) {
  ASSERT_TRUE(copyToClipboard());
  EventBuffer* old = clipboard;
  addSysEx(currentSong, 2000, 100000);
  setEventBufferMemoryLimit(65536);
  EXPECT_FALSE(copyToClipboard());
  EXPECT_EQ(clipboard, old);
  EXPECT_EQ(eventBufferRecordCount(clipboard), 16u);
  EXPECT_FALSE(isSongBusy());
}

class Undo : public ::testing::Test {
 protected:
  GlobalStateGuard state;
};

TEST_F(Undo, SixteenLevelsThenNothing) {
  addEvent(currentSong, 0, 0, 0x90, {0, 1});
  settle();
  // Seventeen edits, each appending one event: state k holds k+1 events.
  for (int k = 1; k <= 17; ++k)
    edit([k] { addEvent(currentSong, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  EXPECT_EQ(currentSong.eventCount, 18u);
  for (int k = 16; k >= 1; --k) {
    ASSERT_TRUE(undo());
    EXPECT_EQ(currentSong.eventCount, static_cast<uint32_t>(k + 1));
    EXPECT_EQ(currentSong.lastEvent->tick, static_cast<uint32_t>(k));
  }
  EXPECT_EQ(undoStack[0], nullptr);
  EXPECT_FALSE(state.hooks.menuEnabled(306));
  EXPECT_FALSE(undo());  // the seventeenth: the oldest state was dropped
  EXPECT_EQ(currentSong.eventCount, 2u);
}

TEST_F(Undo, RestoresDeletedTrackKeepingCurrentTrackEntries) {
  for (int track = 0; track < 3; ++track) addEvent(currentSong, 10, track, 0x90, {track, 1});
  settle();
  currentSong.tracks[0] = {trackSelected, 0, 3, 0};
  currentSong.tracks[1] = {0, 1, 0, 0};
  currentSong.tracks[2] = {trackSelected, 1, 5, 0};
  edit([] { deleteTracksKeepingCursor(currentSong, 1, 1); });
  ASSERT_EQ(currentSong.trackCount, 2);

  ASSERT_TRUE(undo());
  EXPECT_EQ(currentSong.trackCount, 3);
  EXPECT_EQ(describeEvents(currentSong),
            (std::vector<std::string>{"0 10 90 00 00 01", "1 10 90 00 01 01", "2 10 90 00 02 01"}));
  ASSERT_EQ(currentSong.tracks.size(), 3u);
  EXPECT_EQ(currentSong.tracks[0].flags, trackSelected);
  EXPECT_EQ(currentSong.tracks[0].port, 3);
  // Entry 1 is the current entry 1, the former entry 2.
  EXPECT_EQ(currentSong.tracks[1].flags, trackSelected);
  EXPECT_EQ(currentSong.tracks[1].muted, 1);
  EXPECT_EQ(currentSong.tracks[1].port, 5);
  EXPECT_EQ(currentSong.tracks[2].flags, 0u);
  EXPECT_EQ(currentSong.tracks[2].muted, 0);
  // The song is complete again: index and timing.
  ASSERT_EQ(currentSong.eventIndex.size(), 3u);
  EXPECT_EQ(currentSong.eventIndex[2]->index, 2u);
  EXPECT_NE(currentSong.firstEvent->timeMs, 0xFFFFFFFFu);
}

TEST_F(Undo, KeepsExtraChunksClearsWarningsAndRestoresHeader) {
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  currentSong.format = 0;
  currentSong.division = 480;
  settle();
  edit([] {
    currentSong.format = 1;
    currentSong.division = 96;
  });
  const uint8_t bytes[] = {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 42};
  ExtraChunk* chunk = newExtraChunk(bytes, sizeof bytes);
  appendExtraChunk(currentSong, chunk);
  currentSong.warnings = BadChunk | DuplicateHeader;

  ASSERT_TRUE(undo());
  EXPECT_EQ(currentSong.format, 0);
  EXPECT_EQ(currentSong.division, 480);
  EXPECT_EQ(currentSong.firstChunk, chunk);
  EXPECT_EQ(currentSong.lastChunk, chunk);
  EXPECT_EQ(currentSong.warnings, 0u);
  EXPECT_TRUE(modified);
  EXPECT_FALSE(isSongBusy());
}

TEST_F(Undo, EmptySongIsNotSnapshottedAndBusySongIsNotRestored) {
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  settle();
  edit([] { clearSong(currentSong); });
  edit([] {});  // an edit on the empty song takes no snapshot
  ASSERT_NE(undoStack[0], nullptr);
  EXPECT_EQ(undoStack[1], nullptr);

  ASSERT_TRUE(acquireSong());
  EXPECT_FALSE(undo());
  EXPECT_EQ(currentSong.eventCount, 0u);
  releaseSong();
  ASSERT_TRUE(undo());  // back to the last non-empty state
  EXPECT_EQ(currentSong.eventCount, 1u);
}

TEST_F(Undo, DuringPlaybackResumesAtTheCurrentTick) {
  struct Engine : PlaybackEngine {
    uint32_t lastMs = 0;
    bool startThread(const Song&, uint32_t ms) override {
      lastMs = ms;
      return true;
    }
  } engine;
  programPlayer().setEngine(&engine);
  for (uint32_t tick : {0u, 96u, 192u}) addEvent(currentSong, tick, 0, 0x90, {1, 1});
  settle();
  edit([] {});
  programPlayer().rtmidiReady = true;
  currentTick = 192;
  programPlayer().start(currentSong, 0);
  programPlayer().playCursor = currentSong.firstEvent->next;  // the engine had got to tick 96

  ASSERT_TRUE(undo());
  EXPECT_TRUE(programPlayer().playing);
  EXPECT_EQ(engine.lastMs, tickToMs(currentSong, 192));  // its event is gone: currentTick
}

// Fault guarded: Undo puts each snapshot record into the block of the song's event at its place
// when the block holds it; a record whose size class differs, or that has no event left at its
// place, must still come back exactly, and an edit that kept every event's size must get its
// own blocks back.
TEST_F(Undo, UndoAfterUndoRestoresExactlyWhateverTheBlocksHold) {
  addEvent(currentSong, 0, 0, 0x90, {60, 100});
  addSysEx(currentSong, 10, 4);
  addEvent(currentSong, 20, 1, 0xFF, {'a', 'b', 'c'}, 0x01);
  addEvent(currentSong, 30, 1, 0x80, {60, 0});
  settle();
  std::vector<std::string> original = describeEvents(currentSong);

  // Fewer events, one grown past its size class, one more at the end.
  edit([] {
    removeEvent(currentSong, currentSong.firstEvent);
    uint8_t bytes[100];
    for (uint8_t i = 0; i < 100; ++i) bytes[i] = i;
    replaceEvent(currentSong, currentSong.firstEvent,
                 makeEvent(10, 0, 0xF0, 0, bytes, sizeof bytes));
    addEvent(currentSong, 40, 2, 0xC0, {5});
  });
  std::vector<std::string> reshaped = describeEvents(currentSong);

  // Same events, new values: Undo hands every block back.
  edit([] {
    for (Event* e = currentSong.firstEvent; e; e = e->next) e->data[0] ^= 0x01;
  });
  std::vector<const Event*> blocks;
  for (const Event* e = currentSong.firstEvent; e; e = e->next) blocks.push_back(e);

  ASSERT_TRUE(undo());
  EXPECT_EQ(describeEvents(currentSong), reshaped);
  std::vector<const Event*> restored;
  for (const Event* e = currentSong.firstEvent; e; e = e->next) restored.push_back(e);
  EXPECT_EQ(restored, blocks);
  ASSERT_TRUE(undo());
  EXPECT_EQ(describeEvents(currentSong), original);
  EXPECT_EQ(currentSong.eventCount, 4u);
  EXPECT_EQ(currentSong.lastEvent->tick, 30u);
  EXPECT_EQ(currentSong.firstEvent->prev, nullptr);
  ASSERT_EQ(currentSong.eventIndex.size(), 4u);
  EXPECT_EQ(currentSong.eventIndex[3], currentSong.lastEvent);
  EXPECT_FALSE(undo());
}

TEST_F(Undo, ClearUndoEmptiesEverySlot) {
  addEvent(currentSong, 0, 0, 0x90, {1, 1});
  settle();
  for (int k = 0; k < 3; ++k) edit([] {});
  clearUndo();
  for (EventBuffer* slot : undoStack) EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(undo());
}

// Fault: every snapshot copies the whole song, so sixteen of a huge song took gigabytes.
TEST_F(Undo, SnapshotsStayWithinTheMemoryBudgetOldestFirst) {
  // Each state is one SysEx of 400000 bytes and one note more: about 0.4 MB a snapshot, two to a
  // budget of 1 MiB.
  addSysEx(currentSong, 0, 400000);
  settle();
  undoMemoryMB = 1;
  for (int k = 1; k <= 5; ++k)
    edit([k] { addEvent(currentSong, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  EXPECT_NE(undoStack[1], nullptr);
  EXPECT_EQ(undoStack[2], nullptr);
  for (uint32_t events : {5u, 4u}) {
    ASSERT_TRUE(undo());
    EXPECT_EQ(currentSong.eventCount, events);
  }
  EXPECT_FALSE(undo());

  // A budget smaller than one snapshot still keeps the newest: the last edit can be undone.
  undoMemoryMB = 0;
  for (int k = 1; k <= 3; ++k) edit([k] { addEvent(currentSong, 100u + k, 0, 0x90, {k, 1}); });
  EXPECT_NE(undoStack[0], nullptr);
  EXPECT_EQ(undoStack[1], nullptr);
  ASSERT_TRUE(undo());
  EXPECT_EQ(currentSong.eventCount, 6u);
  EXPECT_FALSE(undo());
}

TEST_F(Undo, MemoryBudgetComesFromTheProfile) {
  struct Case {
    const char* stored;  // null: the key is absent
    int32_t budget;
  };
  for (const Case& c : {Case{nullptr, 1024}, Case{"64", 64}, Case{"0", 0}, Case{"-5", 1024},
                        Case{"x", 0}}) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    state.memoryProfile.clear();
    if (c.stored) profile().write("VEVODUDe", "UndoMemoryMB", c.stored);
    undoMemoryMB = 7;
    loadUndoSettings();
    EXPECT_EQ(undoMemoryMB, c.budget);
  }
  undoMemoryMB = 300;
  saveUndoSettings();
  std::string stored;
  ASSERT_TRUE(profile().read("VEVODUDe", "UndoMemoryMB", stored));
  EXPECT_EQ(stored, "300");
}

}  // namespace
}  // namespace duzidu
