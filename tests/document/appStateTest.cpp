#include <gtest/gtest.h>

#include "app/commands.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "model/smfFile.h"
#include "model/timing.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

// Records where playback was started.
struct CountingEngine : PlaybackEngine {
  std::vector<uint32_t> startsMs;
  bool startThread(const Song&, uint32_t startMs) override {
    startsMs.push_back(startMs);
    return true;
  }
};

// 96 ticks per quarter, 4/4: a bar is 384 ticks.
class AppState : public ::testing::Test {
 protected:
  void SetUp() override {
    for (uint32_t tick : {0u, 96u, 96u, 96u, 500u, 2000u})
      addEvent(doc.song, tick, 0, 0x90, {60, 1});
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
};

TEST(MarkedRange, RangeIsInclusiveExclusiveAndEmptyMeansAll) {
  GlobalStateGuard state;
  Document& doc = state.doc;
  struct Case {
    uint32_t from, thru, tick;
    bool inside;
  } cases[] = {
      {0, 0, 12345, true},   {480, 960, 479, false}, {480, 960, 480, true},
      {480, 960, 959, true}, {480, 960, 960, false}, {960, 480, 0, true},
      {500, 500, 7, true},
  };
  for (const Case& c : cases) {
    doc.markFrom = c.from;
    doc.markThru = c.thru;
    EXPECT_EQ(inMarkedRange(doc, c.tick), c.inside) << c.from << "-" << c.thru << " @" << c.tick;
  }
}

TEST(Selection, NoSelectedTrackPassesEverything) {
  GlobalStateGuard state;
  Document& doc = state.doc;
  EXPECT_EQ(countSelectedTracks(doc), 0);  // no tracks at all
  Event* e0 = addEvent(doc.song, 0, 0, 0x90, {1, 1});
  Event* e2 = addEvent(doc.song, 0, 2, 0x90, {1, 1});
  EXPECT_EQ(countSelectedTracks(doc), 0);
  EXPECT_TRUE(trackPasses(doc, *e0, 0));
  doc.song.tracks[2].flags |= trackSelected;
  int selected = countSelectedTracks(doc);
  EXPECT_EQ(selected, 1);
  EXPECT_FALSE(trackPasses(doc, *e0, selected));
  EXPECT_TRUE(trackPasses(doc, *e2, selected));
}

TEST_F(AppState, GoToTickMakesTheFirstEventAtOrAfterTheTickCurrent) {
  struct Case {
    uint32_t tick, event;
  } cases[] = {{96, 1}, {50, 1}, {97, 4}, {1999, 5}, {5000, 5}, {0, 0}};
  for (const Case& c : cases) {
    goToTick(doc, c.tick);
    EXPECT_EQ(doc.currentTick, c.tick);
    EXPECT_EQ(doc.currentEvent, c.event) << "tick " << c.tick;
  }
}

TEST_F(AppState, GoToTickBeforeTheFirstEventMakesEventZeroCurrent) {
  clearSong(doc.song);
  addEvent(doc.song, 10, 0, 0x90, {60, 1});
  rebuildIndex(doc.song);
  doc.currentTick = 99;
  goToTick(doc, 5);
  EXPECT_EQ(doc.currentEvent, 0u);
}

TEST_F(AppState, GoToTickToTheCurrentTickRefreshesNothing) {
  goToTick(doc, 500);
  hooks.clear();
  goToTick(doc, 500);
  EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(AppState, GoToEventNotifiesOneChangeOfPosition) {
  goToEvent(doc, 4);
  EXPECT_EQ(doc.currentTick, 500u);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"changed position"});
  goToEvent(doc, 99);  // past the end: the last event
  EXPECT_EQ(doc.currentEvent, 5u);
  clearSong(doc.song);
  goToEvent(doc, 3);
  EXPECT_EQ(doc.currentEvent, 0u);
  EXPECT_EQ(doc.currentTick, 0u);
}

TEST_F(AppState, FollowMakesRunningPlaybackJumpToTheNewPosition) {
  CountingEngine engine;
  doc.player().setEngine(&engine);
  doc.player().rtmidiReady = true;

  struct Case {
    bool follow, jump;
    size_t starts;
  } cases[] = {{true, false, 2}, {false, false, 1}, {true, true, 1}};
  for (const Case& c : cases) {
    engine.startsMs.clear();
    doc.currentTick = 0;
    doc.player().start(doc.song, 0);
    doc.follow = c.follow;
    doc.player().followJump = c.jump;
    goToEvent(doc, 4);
    EXPECT_EQ(engine.startsMs.size(), c.starts) << c.follow << c.jump;
    EXPECT_TRUE(doc.player().playing);
    EXPECT_FALSE(doc.player().resumePending);
    if (c.starts == 2) {
      EXPECT_EQ(engine.startsMs[1], tickToMs(doc.song, 500));
    }
    doc.player().stop();
  }
}

TEST_F(AppState, ResetPositionGoesToEventZeroAndTrackZero) {
  goToEvent(doc, 3);
  doc.currentTrack = 4;
  doc.markFrom = 10;
  resetPosition(doc);
  EXPECT_EQ(doc.currentEvent, 0u);
  EXPECT_EQ(doc.currentTick, 0u);
  EXPECT_EQ(doc.currentTrack, 0);
  EXPECT_EQ(doc.markFrom, 10u);  // marks survive
}

TEST_F(AppState, MarkCommandsSetTheRangeAndRefreshTheControlLine) {
  goToTick(doc, 500);
  hooks.clear();
  dispatchCommand(doc, cmdMarkFromNow);
  EXPECT_EQ(doc.markFrom, 500u);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"changed marks"});
  dispatchCommand(doc, cmdMarkThruEnd);
  EXPECT_EQ(doc.markThru, 2000u);
  dispatchCommand(doc, cmdMarkFromStart);
  EXPECT_EQ(doc.markFrom, 0u);
  goToTick(doc, 96);
  dispatchCommand(doc, cmdMarkThruNow);
  EXPECT_EQ(doc.markThru, 96u);
  dispatchCommand(doc, cmdMarkAll);
  EXPECT_EQ(doc.markFrom, 0u);
  EXPECT_EQ(doc.markThru, 2000u);
  EXPECT_FALSE(inMarkedRange(doc, 2000));  // the last tick lies outside Mark All
  dispatchCommand(doc, cmdMarkNone);
  EXPECT_TRUE(inMarkedRange(doc, 2000));

  // From now after Thru: the whole song.
  doc.markThru = 96;
  goToTick(doc, 500);
  dispatchCommand(doc, cmdMarkFromNow);
  EXPECT_TRUE(inMarkedRange(doc, 0));
  EXPECT_TRUE(inMarkedRange(doc, 2000));
}

TEST_F(AppState, MarkThruEndOnAnEmptySongIsZero) {
  clearSong(doc.song);
  doc.markThru = 77;
  dispatchCommand(doc, cmdMarkAll);
  EXPECT_EQ(doc.markThru, 0u);
}

TEST_F(AppState, BarNavigationGoesToBarStarts) {
  goToTick(doc, 384 * 4 + 100);  // inside bar 5
  dispatchCommand(doc, cmdPreviousBar);
  EXPECT_EQ(doc.currentTick, 384u * 3);  // start of bar 4, not bar 5
  dispatchCommand(doc, cmdNextBar);
  EXPECT_EQ(doc.currentTick, 384u * 4);
  goToTick(doc, 100);
  hooks.clear();
  dispatchCommand(doc, cmdPreviousBar);  // bar 1: nothing
  EXPECT_EQ(doc.currentTick, 100u);
  EXPECT_TRUE(hooks.calls.empty());

  // Next bar from bar 16384 went back to the song's start; from the last bar a song can hold
  // there is no next bar.
  goToTick(doc, 384u * 16383 + 5);
  dispatchCommand(doc, cmdNextBar);
  EXPECT_EQ(doc.currentTick, 384u * 16384);
  goToTick(doc, lastSongTick);
  dispatchCommand(doc, cmdNextBar);
  EXPECT_EQ(doc.currentTick, lastSongTick);
}

TEST_F(AppState, BookmarkRemembersThePosition) {
  goToTick(doc, 700);
  dispatchCommand(doc, cmdGoToBookmark);  // never set: tick 0
  EXPECT_EQ(doc.currentTick, 0u);
  goToTick(doc, 700);
  dispatchCommand(doc, cmdBookmark);
  goToTick(doc, 5);
  dispatchCommand(doc, cmdGoToBookmark);
  EXPECT_EQ(doc.currentTick, 700u);
}

TEST_F(AppState, ExternalPlayerSettingsRunOnlyWhenTheTransportIsIdle) {
  doc.player().rtmidiReady = true;
  bool openDuringDialog = false;
  auto dialog = [&] {
    hooks.calls.push_back("dialog");
    openDuringDialog = doc.player().extSettingsOpen;
  };
  doc.player().start(doc.song, 0);
  externalPlayerSettings(doc, dialog);
  EXPECT_EQ(hooks.count("dialog"), 0);
  doc.player().stop();

  hooks.clear();
  externalPlayerSettings(doc, dialog);
  EXPECT_TRUE(openDuringDialog);
  EXPECT_FALSE(doc.player().extSettingsOpen);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"changed enabled", "dialog",
                                                   "changed enabled"}));

  doc.player().rtmidiReady = false;
  hooks.clear();
  externalPlayerSettings(doc, dialog);
  EXPECT_FALSE(transportEnabled(doc, controlPlay));
}

TEST_F(AppState, WindowCommandsGoToTheirHooks) {
  struct Case {
    int command;
    const char* call;
  } cases[] = {{cmdExit, "requestClose"},
               {cmdShowHeader, "showHeaderPanel"},
               {cmdShowEvents, "showEventListWindow"},
               {cmdShowTracks, "showTrackListWindow"}};
  for (const Case& c : cases) {
    hooks.clear();
    dispatchCommand(doc, c.command);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{c.call}) << c.command;
  }
  hooks.clear();
  // About and External player are the window's own.
  for (int unknown : {303, 0, 9999, cmdAbout, cmdExternalPlayer}) dispatchCommand(doc, unknown);
  EXPECT_TRUE(hooks.calls.empty());
}

TEST_F(AppState, TitleShowsNameAndModifiedMarker) {
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - (Untitled)");
  doc.fileName = "/music/song.mid";
  markModified(doc);
  EXPECT_EQ(hooks.calls, std::vector<std::string>{"changed file"});
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] /music/song.mid");
  // Even an edit that changes nothing marks the song modified, in the edit's one notification.
  doc.modified = false;
  hooks.clear();
  ASSERT_TRUE(beforeEdit(doc));
  afterEdit(doc);
  EXPECT_EQ(hooks.calls.back(), "changed song position enabled file");
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] /music/song.mid");
}

TEST_F(AppState, FileDialogStartsInTheFolderOfTheLastChoice) {
  std::string result = "unchanged";
  EXPECT_FALSE(fileDialog(hooks.chooser(), "Open file", "*.MID", "Open", result));
  EXPECT_EQ(result, "unchanged");
  ASSERT_EQ(hooks.fileRequests.size(), 1u);
  EXPECT_EQ(hooks.fileRequests[0].startFolder, "");

  hooks.onChooseFile = [](const FileRequest&, std::string& path) {
    path = "/home/me/midi/a.mid";
    return true;
  };
  EXPECT_TRUE(fileDialog(hooks.chooser(), "Save as", "*.MID", "Save", result));
  EXPECT_EQ(result, "/home/me/midi/a.mid");
  EXPECT_TRUE(fileDialog(hooks.chooser(), "Open file", "*.MID", "Open", result));
  EXPECT_EQ(hooks.fileRequests.back().startFolder, "/home/me/midi");
  EXPECT_EQ(hooks.fileRequests.back().title, "Open file");
  EXPECT_EQ(hooks.fileRequests.back().okText, "Open");
}

}  // namespace
}  // namespace duzidu
