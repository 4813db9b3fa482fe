#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/fileCommands.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::describeEvents;
using test::ev;

// Format 1, one track: a note on middle C and its release.
std::vector<uint8_t> songBytes(int velocity = 100) {
  return ByteBuilder()
      .header(1, 1, 96)
      .track(ev({0x00, 0x90, 60, velocity, 0x60, 0x80, 60, 0}))
      .data();
}

class FileCommands : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.path(name);
    test::writeFile(path, bytes);
    return path;
  }
  // A loaded song with an unsaved change.
  void loadModified(const std::string& path) {
    ASSERT_TRUE(loadSong(doc, path).isDone());
    markModified(doc);
  }

  GlobalStateGuard state;

  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  test::TempDir dir;
};

TEST_F(FileCommands, LoadNamedFile) {
  std::string path = file("song.mid", songBytes());
  doc.currentEvent = 1;
  EXPECT_TRUE(loadSong(doc, path).isDone());
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_EQ(doc.fileName, path);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - " + path);
  EXPECT_FALSE(canUndo(doc));  // nothing to undo after a load
  EXPECT_EQ(doc.currentEvent, 0u);
  EXPECT_TRUE(hooks.errors.empty());
}

// Fault: a file cut off in a track opened without a word of what was lost.
TEST_F(FileCommands, OpeningADamagedFileSaysOnceWhatWasRead) {
  std::vector<uint8_t> bytes = songBytes();
  bytes.pop_back();  // one byte short of its End of Track, which starts at byte 30
  std::string path = file("cut.mid", bytes);
  EXPECT_TRUE(loadSong(doc, path).isDone());
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_EQ(hooks.warnings, std::vector<std::string>{
      path + ":\nTrack 0 ends early at byte 30: 2 of its events were read.\n"
             "The rest of that track could not be read; saving writes only what was read."});
  EXPECT_TRUE(hooks.errors.empty());
  EXPECT_FALSE(doc.modified);

  hooks.clear();
  EXPECT_TRUE(loadSong(doc, file("whole.mid", songBytes())).isDone());
  EXPECT_TRUE(hooks.warnings.empty());
}

// A file that could not be loaded closed the open song, unsaved changes and all, and the message
// did not say which file failed or why.
TEST_F(FileCommands, SaveSongToAnswersWithTheReasonAndShowsNothing) {
  EXPECT_EQ(saveSongTo(doc, dir.path("none.mid")).outcome, EditResult::Outcome::NothingToDo);
  std::string song = file("song.mid", songBytes());
  ASSERT_TRUE(loadSong(doc, song).isDone());
  markModified(doc);
  std::string unwritable = dir.path("missing/new.mid");
  EditResult refused = saveSongTo(doc, unwritable);
  EXPECT_EQ(refused.outcome, EditResult::Outcome::Refused);
  EXPECT_EQ(refused.reason.rfind(unwritable, 0), 0u) << refused.reason;
  EXPECT_TRUE(hooks.errors.empty());
  EXPECT_EQ(doc.fileName, song);
  EXPECT_TRUE(doc.modified);
  std::string copy = dir.path("copy.mid");
  EXPECT_TRUE(saveSongTo(doc, copy).isDone());
  EXPECT_EQ(doc.fileName, copy);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(std::filesystem::exists(dir.path("none.mid")));
}

TEST_F(FileCommands, LoadFailuresKeepTheSongAndNameTheFileAndTheReason) {
  struct Case {
    std::string path;
    std::string reason;
  } cases[] = {
      {dir.path("missing.mid"), ": No such file or directory"},
      {file("text.mid", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}),
       ": not a Standard MIDI File (no MThd header)"},
      {file("headerOnly.mid", ByteBuilder().header(1, 0, 96).data()), ": no MIDI events found"},
      {file("empty.mid", {}), ": the file is empty"},
      {dir.path("fifo"), ": not a regular file"},  // once waited for a writer forever
  };
  ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
  std::string song = file("song.mid", songBytes());
  loadModified(song);
  doc.markFrom = 10;
  ::alarm(20);  // a load that blocks ends the test program instead of hanging it
  for (const Case& c : cases) {
    hooks.clear();
    EditResult result = loadSong(doc, c.path);
    EXPECT_EQ(result.outcome, EditResult::Outcome::Refused) << c.path;
    EXPECT_EQ(result.reason, c.path + c.reason);
    EXPECT_TRUE(hooks.errors.empty()) << c.path;  // the command shows it, not the function
    // The menu's Open says it in the error box.
    shownResult(doc, msgLoadFailed, loadSong(doc, c.path));
    EXPECT_EQ(hooks.errors, std::vector<int>{403}) << c.path;
    EXPECT_EQ(hooks.errorTexts, std::vector<std::string>{"Failed to load file.\n" + c.path + c.reason});
    EXPECT_EQ(doc.song.eventCount, 2u);
    EXPECT_EQ(doc.fileName, song);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(doc.markFrom, 10u);
    EXPECT_EQ(hooks.changed & changeFile, 0u);  // the title stays
  }
  ::alarm(0);
}

TEST_F(FileCommands, InitialLoadOfAMissingFileOrOfNone) {
  initialLoad(doc, dir.path("missing.mid"));
  EXPECT_EQ(hooks.errors, std::vector<int>{403});
  EXPECT_TRUE(doc.fileName.empty());
  EXPECT_EQ(doc.song.division, 96);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - (Untitled)");
  dispatchCommand(doc, cmdMarkAll);  // commands work on the empty song
  EXPECT_EQ(doc.markThru, 0u);

  hooks.errors.clear();
  initialLoad(doc, "");
  EXPECT_TRUE(hooks.errors.empty());
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - (Untitled)");
}

// Closing, New and loading freed every event but left the play cursor on one of them, where the
// next resumed playback would start.
TEST_F(FileCommands, DiscardingTheSongLeavesNoPlayCursor) {
  std::string path = file("song.mid", songBytes());
  doc.player().rtmidiReady = true;
  std::vector<std::function<void()>> discards = {
      [&] { EXPECT_TRUE(discardSong(doc)); },
      [&] { newSong(doc); },
      [&] { EXPECT_TRUE(loadSong(doc, path).isDone()); },
  };
  for (const auto& discard : discards) {
    ASSERT_TRUE(loadSong(doc, path).isDone());
    doc.player().start(doc.song, 0);
    ASSERT_NE(doc.player().playCursor.load(), nullptr);
    doc.player().stop();
    discard();
    EXPECT_EQ(doc.player().playCursor.load(), nullptr);
  }
}

// A name typed without an extension was written as it was, a file other programs do not offer.
TEST_F(FileCommands, SaveAsAddsTheExtensionWhenTheNameHasNone) {
  struct Case {
    const char* typed;
    const char* written;
  } cases[] = {{"/m/song", "/m/song.mid"},     {"/m/song.mid", "/m/song.mid"},
               {"/m/song.MIDI", "/m/song.MIDI"}, {"/m/song.kar", "/m/song.kar"},
               {"/m.d/song", "/m.d/song.mid"}, {"song", "song.mid"}};
  for (const Case& c : cases) EXPECT_EQ(withSongExtension(c.typed), c.written) << c.typed;
}

TEST_F(FileCommands, DiscardStopsPlaybackFirstAndIsRefusedWhileADialogHoldsTheSong) {
  ASSERT_TRUE(loadSong(doc, file("song.mid", songBytes())).isDone());
  markModified(doc);
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(discardSong(doc));
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_TRUE(doc.modified);
  releaseSong(doc);

  doc.player().rtmidiReady = true;
  doc.player().start(doc.song, 0);
  ASSERT_TRUE(doc.player().playing);
  EXPECT_TRUE(discardSong(doc));
  EXPECT_FALSE(doc.player().playing);
  EXPECT_FALSE(doc.player().resumePending);
  EXPECT_EQ(doc.song.eventCount, 0u);
  EXPECT_FALSE(doc.modified);
  EXPECT_TRUE(hooks.questions.empty()) << "the window asks, not the command";
}

TEST_F(FileCommands, TheSaveQuestionIsDueForUnsavedEventsAndOpenStartsInTheSongsFolder) {
  EXPECT_FALSE(needsSaveQuestion(doc));
  markModified(doc);
  EXPECT_FALSE(needsSaveQuestion(doc)) << "nothing to lose";
  std::filesystem::create_directory(dir.path("songs"));
  ASSERT_TRUE(loadSong(doc, file("songs/song.mid", songBytes())).isDone());
  EXPECT_FALSE(needsSaveQuestion(doc));
  markModified(doc);
  EXPECT_TRUE(needsSaveQuestion(doc));
  EXPECT_EQ(songStartFolder(doc), dir.path("songs"));
  doc.fileName = "song.mid";
  EXPECT_EQ(songStartFolder(doc), ".");
  doc.fileName.clear();
  EXPECT_EQ(songStartFolder(doc), "") << "untitled: the folder chosen last";
}

}  // namespace
}  // namespace duzidu
