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

void settle(Document& doc) {
  retimeSong(doc.song);
  rebuildIndex(doc.song);
}


// One complete edit through the bracket.
void edit(Document& doc, const std::function<void()>& change) {
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  change();
  afterEdit(doc);
}


class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int track = 0; track < 4; ++track)
      for (uint32_t tick : {0u, 480u, 959u, 960u}) addEvent(doc.song, tick, track, 0x90, {60, 1});
    sortEvents(doc.song);
    settle(doc);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(Clipboard, CopyTakesTheMarkedRangeOfTheSelectedTracks) {
  ASSERT_TRUE(copyToClipboard(doc));
  EXPECT_EQ(eventBufferRecordCount(clipboard()), 16u);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_TRUE(commandEnabled(doc, cmdPaste));

  doc.song.tracks[1].flags = trackSelected;
  doc.song.tracks[3].flags = trackSelected;
  doc.markFrom = 480;
  doc.markThru = 960;
  ASSERT_TRUE(copyToClipboard(doc));
  EXPECT_EQ(describeBuffer(clipboard()),
            (std::vector<std::string>{"1 480 90 00 3C 01", "3 480 90 00 3C 01",
                                      "1 959 90 00 3C 01", "3 959 90 00 3C 01"}));
  EXPECT_EQ(clipboard()->trackCount, 4);
  EXPECT_FALSE(canUndo(doc));  // Copy changes nothing
  EXPECT_FALSE(doc.modified);
}

TEST_F(Clipboard, CopyOfNothingStillReplacesTheClipboard) {
  ASSERT_TRUE(copyToClipboard(doc));
  doc.markFrom = 100;
  doc.markThru = 200;
  ASSERT_TRUE(copyToClipboard(doc));
  ASSERT_NE(clipboard(), nullptr);
  EXPECT_TRUE(eventBufferEmpty(clipboard()));
}

TEST_F(Clipboard, CopyIsRefusedWhileBusyOrOnAnEmptySong) {
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(copyToClipboard(doc));
  EXPECT_EQ(clipboard(), nullptr);
  releaseSong(doc);
  clearSong(doc.song);
  EXPECT_FALSE(copyToClipboard(doc));
  EXPECT_EQ(clipboard(), nullptr);
  EXPECT_FALSE(isSongBusy(doc));
}

TEST_F(Clipboard, CopyThatCannotGetMemoryKeepsTheOldClipboard) {
  ASSERT_TRUE(copyToClipboard(doc));
  EventBuffer* old = clipboard();
  addSysEx(doc.song, 2000, 100000);
  setEventBufferMemoryLimit(65536);
  EXPECT_FALSE(copyToClipboard(doc));
  EXPECT_EQ(clipboard(), old);
  EXPECT_EQ(eventBufferRecordCount(clipboard()), 16u);
  EXPECT_FALSE(isSongBusy(doc));
}

class Undo : public ::testing::Test {
 protected:
  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(Undo, SixteenLevelsThenNothing) {
  addEvent(doc.song, 0, 0, 0x90, {0, 1});
  settle(doc);
  // Seventeen edits, each appending one event: state k holds k+1 events.
  for (int k = 1; k <= 17; ++k)
    edit(doc, [&, k] { addEvent(doc.song, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  EXPECT_EQ(doc.song.eventCount, 18u);
  for (int k = 16; k >= 1; --k) {
    ASSERT_TRUE(undo(doc));
    EXPECT_EQ(doc.song.eventCount, static_cast<uint32_t>(k + 1));
    EXPECT_EQ(doc.song.lastEvent->tick, static_cast<uint32_t>(k));
  }
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(commandEnabled(doc, cmdUndo));
  EXPECT_FALSE(undo(doc));  // the seventeenth: the oldest state was dropped
  EXPECT_EQ(doc.song.eventCount, 2u);
}

TEST_F(Undo, RestoresDeletedTrackKeepingCurrentTrackEntries) {
  for (int track = 0; track < 3; ++track) addEvent(doc.song, 10, track, 0x90, {track, 1});
  settle(doc);
  doc.song.tracks[0] = {trackSelected, 0, 3, 0};
  doc.song.tracks[1] = {0, 1, 0, 0};
  doc.song.tracks[2] = {trackSelected, 1, 5, 0};
  edit(doc, [&] { deleteTracksKeepingCursor(doc, 1, 1); });
  ASSERT_EQ(doc.song.trackCount, 2);

  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 10 90 00 00 01", "1 10 90 00 01 01", "2 10 90 00 02 01"}));
  ASSERT_EQ(doc.song.tracks.size(), 3u);
  EXPECT_EQ(doc.song.tracks[0].flags, trackSelected);
  EXPECT_EQ(doc.song.tracks[0].port, 3);
  // Entry 1 is the current entry 1, the former entry 2.
  EXPECT_EQ(doc.song.tracks[1].flags, trackSelected);
  EXPECT_EQ(doc.song.tracks[1].muted, 1);
  EXPECT_EQ(doc.song.tracks[1].port, 5);
  EXPECT_EQ(doc.song.tracks[2].flags, 0u);
  EXPECT_EQ(doc.song.tracks[2].muted, 0);
  // The song is complete again: index and timing.
  ASSERT_EQ(doc.song.eventIndex.size(), 3u);
  EXPECT_EQ(doc.song.eventIndex[2]->index, 2u);
  EXPECT_NE(doc.song.firstEvent->timeMs, 0xFFFFFFFFu);
}

TEST_F(Undo, KeepsExtraChunksClearsWarningsAndRestoresHeader) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  doc.song.format = 0;
  doc.song.division = 480;
  settle(doc);
  edit(doc, [&] {
    doc.song.format = 1;
    doc.song.division = 96;
  });
  const uint8_t bytes[] = {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 42};
  ExtraChunk* chunk = newExtraChunk(bytes, sizeof bytes);
  appendExtraChunk(doc.song, chunk);
  doc.song.warnings = BadChunk | DuplicateHeader;

  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(doc.song.format, 0);
  EXPECT_EQ(doc.song.division, 480);
  EXPECT_EQ(doc.song.firstChunk, chunk);
  EXPECT_EQ(doc.song.lastChunk, chunk);
  EXPECT_EQ(doc.song.warnings, 0u);
  EXPECT_TRUE(doc.modified);
  EXPECT_FALSE(isSongBusy(doc));
}

TEST_F(Undo, EmptySongIsNotSnapshottedAndBusySongIsNotRestored) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  settle(doc);
  edit(doc, [&] { clearSong(doc.song); });
  edit(doc, [] {});  // an edit on the empty song takes no snapshot
  ASSERT_TRUE(canUndo(doc));
  EXPECT_EQ(doc.history.undoSteps.size(), 1u);

  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(undo(doc));
  EXPECT_EQ(doc.song.eventCount, 0u);
  releaseSong(doc);
  ASSERT_TRUE(undo(doc));  // back to the last non-empty state
  EXPECT_EQ(doc.song.eventCount, 1u);
}

TEST_F(Undo, DuringPlaybackResumesAtTheCurrentTick) {
  struct Engine : PlaybackEngine {
    uint32_t lastMs = 0;
    bool startThread(const Song&, uint32_t ms) override {
      lastMs = ms;
      return true;
    }
  } engine;
  doc.player().setEngine(&engine);
  for (uint32_t tick : {0u, 96u, 192u}) addEvent(doc.song, tick, 0, 0x90, {1, 1});
  settle(doc);
  edit(doc, [] {});
  doc.player().rtmidiReady = true;
  doc.currentTick = 192;
  doc.player().start(doc.song, 0);
  doc.player().playCursor = doc.song.firstEvent->next();  // the engine had got to tick 96

  ASSERT_TRUE(undo(doc));
  EXPECT_TRUE(doc.player().playing);
  EXPECT_EQ(engine.lastMs, tickToMs(doc.song, 192));  // its event is gone: currentTick
}

// Fault guarded: Undo puts each snapshot record into the block of the song's event at its place
// when the block holds it; a record whose size class differs, or that has no event left at its
// place, must still come back exactly, and an edit that kept every event's size must get its
// own blocks back.
TEST_F(Undo, UndoAfterUndoRestoresExactlyWhateverTheBlocksHold) {
  addEvent(doc.song, 0, 0, 0x90, {60, 100});
  addSysEx(doc.song, 10, 4);
  addEvent(doc.song, 20, 1, 0xFF, {'a', 'b', 'c'}, 0x01);
  addEvent(doc.song, 30, 1, 0x80, {60, 0});
  settle(doc);
  std::vector<std::string> original = describeEvents(doc.song);

  // Fewer events, one grown past its size class, one more at the end.
  edit(doc, [&] {
    removeEvent(doc.song, doc.song.firstEvent);
    uint8_t bytes[100];
    for (uint8_t i = 0; i < 100; ++i) bytes[i] = i;
    replaceEvent(doc.song, doc.song.firstEvent,
                 makeEvent(10, 0, 0xF0, 0, bytes, sizeof bytes));
    addEvent(doc.song, 40, 2, 0xC0, {5});
  });
  std::vector<std::string> reshaped = describeEvents(doc.song);

  // Same events, new values: Undo hands every block back.
  edit(doc, [&] {
    for (Event* e = doc.song.firstEvent; e; e = e->next()) e->data()[0] ^= 0x01;
  });
  std::vector<const Event*> blocks;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) blocks.push_back(e);

  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), reshaped);
  std::vector<const Event*> restored;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) restored.push_back(e);
  EXPECT_EQ(restored, blocks);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), original);
  EXPECT_EQ(doc.song.eventCount, 4u);
  EXPECT_EQ(doc.song.lastEvent->tick, 30u);
  EXPECT_EQ(doc.song.firstEvent->prev(), nullptr);
  ASSERT_EQ(doc.song.eventIndex.size(), 4u);
  EXPECT_EQ(doc.song.eventIndex[3], doc.song.lastEvent);
  EXPECT_FALSE(undo(doc));
}

TEST_F(Undo, ClearUndoEmptiesEverySlot) {
  addEvent(doc.song, 0, 0, 0x90, {1, 1});
  settle(doc);
  for (int k = 0; k < 3; ++k) edit(doc, [] {});
  clearUndo(doc);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(undo(doc));
}

// Fault: every snapshot copies the whole song, so sixteen of a huge song took gigabytes.
TEST_F(Undo, SnapshotsStayWithinTheMemoryBudgetOldestFirst) {
  // Each state is one SysEx of 400000 bytes and one note more: about 0.4 MB a snapshot, two to a
  // budget of 1 MiB.
  addSysEx(doc.song, 0, 400000);
  settle(doc);
  doc.history.settings.memoryMB = 1;
  for (int k = 1; k <= 5; ++k)
    edit(doc, [&, k] { addEvent(doc.song, static_cast<uint32_t>(k), 0, 0x90, {k, 1}); });
  EXPECT_EQ(doc.history.undoSteps.size(), 2u);
  for (uint32_t events : {5u, 4u}) {
    ASSERT_TRUE(undo(doc));
    EXPECT_EQ(doc.song.eventCount, events);
  }
  EXPECT_FALSE(undo(doc));

  // A budget smaller than one snapshot still keeps the newest: the last edit can be undone.
  doc.history.settings.memoryMB = 0;
  for (int k = 1; k <= 3; ++k) edit(doc, [&, k] { addEvent(doc.song, 100u + k, 0, 0x90, {k, 1}); });
  EXPECT_TRUE(canUndo(doc));
  EXPECT_EQ(doc.history.undoSteps.size(), 1u);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(doc.song.eventCount, 6u);
  EXPECT_FALSE(undo(doc));
}

TEST_F(Undo, BudgetAndDepthComeFromTheProfile) {
  struct Case {
    const char* key;
    const char* stored;  // null: the key is absent
    int32_t budget;
    int32_t depth;
  };
  for (const Case& c : {Case{"UndoMemoryMB", nullptr, 1024, 16}, Case{"UndoMemoryMB", "64", 64, 16},
                        Case{"UndoMemoryMB", "0", 0, 16}, Case{"UndoMemoryMB", "-5", 1024, 16},
                        Case{"UndoMemoryMB", "x", 0, 16}, Case{"UndoDepth", "100", 1024, 100},
                        Case{"UndoDepth", "5", 1024, 16}, Case{"UndoDepth", "5000", 1024, 1000},
                        Case{"UndoDepth", "x", 1024, 16}}) {
    SCOPED_TRACE(std::string(c.key) + " " + (c.stored ? c.stored : "absent"));
    state.memoryProfile.clear();
    if (c.stored) profile().write("VEVODUDe", c.key, c.stored);
    UndoSettings settings = loadUndoSettings();
    EXPECT_EQ(settings.memoryMB, c.budget);
    EXPECT_EQ(settings.depth, c.depth);
  }
  saveUndoSettings(UndoSettings{300, 40});
  std::string stored;
  ASSERT_TRUE(profile().read("VEVODUDe", "UndoMemoryMB", stored));
  EXPECT_EQ(stored, "300");
  ASSERT_TRUE(profile().read("VEVODUDe", "UndoDepth", stored));
  EXPECT_EQ(stored, "40");
}

}  // namespace
}  // namespace duzidu
