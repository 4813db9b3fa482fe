#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/fileCommands.h"
#include "app/songRecovery.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"
#include "ui/fileMenu.h"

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

// The file commands as a window runs them, its questions and chooser answered by the recorder.
class FileCommands : public ::testing::Test {
 protected:
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir.path(name);
    test::writeFile(path, bytes);
    return path;
  }
  // Answers the file dialog with this path.
  void choose(const std::string& path) {
    hooks.onChooseFile = [path](const FileRequest&, std::string& chosen) {
      chosen = path;
      return true;
    };
  }
  void answer(Answer reply) {
    hooks.onQuestion = [reply](const std::string&) { return reply; };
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
  const FileAsks asks{hooks.questionBox(), hooks.chooser(), {}};
};

TEST_F(FileCommands, NewSongIsEmptyUntitledAndWithoutUndo) {
  loadModified(file("song.mid", songBytes()));
  doc.song.division = 480;
  answer(Answer::No);
  newFile(doc, asks);
  EXPECT_EQ(hooks.questions.size(), 1u);
  EXPECT_EQ(doc.song.eventCount, 0u);
  EXPECT_EQ(doc.song.format, 1);
  EXPECT_EQ(doc.song.division, 96);
  EXPECT_EQ(doc.song.trackCount, 0);
  EXPECT_TRUE(doc.fileName.empty());
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - (Untitled)");
  EXPECT_FALSE(commandEnabled(doc, 301));  // Save needs events
}

TEST_F(FileCommands, SaveQuestionAnswers) {
  std::string path = file("song.mid", songBytes());
  struct Case {
    Answer reply;
    bool closed;
    bool written;
  } cases[] = {{Answer::Cancel, false, false}, {Answer::No, true, false}, {Answer::Yes, true, true}};
  for (const Case& c : cases) {
    state.reset();
    test::writeFile(path, songBytes());
    loadModified(path);
    doc.song.firstEvent->data()[1] = 42;  // the unsaved change
    answer(c.reply);
    hooks.questions.clear();

    EXPECT_EQ(closeSong(doc, asks), c.closed);
    EXPECT_EQ(hooks.questions, std::vector<std::string>{"File has changed. Save it?"});
    EXPECT_EQ(doc.song.eventCount, c.closed ? 0u : 2u);
    EXPECT_EQ(doc.modified, !c.closed);
    ASSERT_TRUE(loadSong(doc, path).isDone());
    EXPECT_EQ(doc.song.firstEvent->data()[1], c.written ? 42 : 100);
  }
}

TEST_F(FileCommands, UnmodifiedOrEmptySongClosesWithoutAQuestion) {
  ASSERT_TRUE(loadSong(doc, file("song.mid", songBytes())).isDone());
  EXPECT_TRUE(closeSong(doc, asks));
  markModified(doc);  // modified, but nothing in it
  EXPECT_TRUE(closeSong(doc, asks));
  EXPECT_TRUE(hooks.questions.empty());
  EXPECT_FALSE(doc.modified);
}

TEST_F(FileCommands, CloseStopsPlaybackFirstAndIsRefusedWhileADialogHoldsTheSong) {
  ASSERT_TRUE(loadSong(doc, file("song.mid", songBytes())).isDone());
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(closeSong(doc, asks));
  EXPECT_EQ(doc.song.eventCount, 2u);
  releaseSong(doc);

  doc.player().rtmidiReady = true;
  doc.player().start(doc.song, 0);
  ASSERT_TRUE(doc.player().playing);
  EXPECT_TRUE(closeSong(doc, asks));
  EXPECT_FALSE(doc.player().playing);
  EXPECT_FALSE(doc.player().resumePending);
}

TEST_F(FileCommands, SaveOnUntitledSongAsksForANameAndCancelSavesNothing) {
  ASSERT_TRUE(loadSong(doc, file("song.mid", songBytes())).isDone());
  doc.fileName.clear();
  markModified(doc);
  EXPECT_FALSE(saveFile(doc, asks));
  ASSERT_EQ(hooks.fileRequests.size(), 1u);
  EXPECT_EQ(hooks.fileRequests[0].title, "Save as");
  EXPECT_EQ(hooks.fileRequests[0].initialText, "*.MID");
  EXPECT_EQ(hooks.fileRequests[0].okText, "Save");
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(doc.fileName.empty());
}

// Save As wrote a copy but kept the old name, so the next Save put later edits into the file the
// user meant to keep.
TEST_F(FileCommands, SaveAsNamesTheSongAfterTheFileItWrote) {
  std::vector<uint8_t> kept = songBytes(100);
  std::string original = file("song.mid", kept);
  loadModified(original);
  std::string copy = dir.path("copy.mid");
  choose(copy);
  EXPECT_TRUE(saveFileAs(doc, asks));
  EXPECT_EQ(doc.fileName, copy);
  EXPECT_FALSE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - " + copy);

  doc.song.firstEvent->data()[1] = 42;
  markModified(doc);
  EXPECT_TRUE(saveFile(doc, asks));
  EXPECT_EQ(test::readFile(original), kept);
  ASSERT_TRUE(loadSong(doc, copy).isDone());
  EXPECT_EQ(doc.song.firstEvent->data()[1], 42);
}

// A failed Save As named an untitled song after the file it could not write.
TEST_F(FileCommands, FailedSaveAsKeepsTheNameAndTheMarker) {
  std::string named = file("song.mid", songBytes());
  std::string unwritable = dir.path("no/such/folder/song.mid");
  choose(unwritable);
  for (const std::string& name : {std::string(), named}) {
    loadModified(named);
    doc.fileName = name;
    hooks.clear();
    EXPECT_FALSE(saveFileAs(doc, asks));
    EXPECT_EQ(hooks.errors, std::vector<int>{404});
    EXPECT_EQ(hooks.errorTexts,
              std::vector<std::string>{"Failed to save file.\n" + unwritable +
                                       ": No such file or directory"});
    EXPECT_EQ(doc.fileName, name);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(hooks.changed & changeFile, 0u);  // the title stays
  }
}

// A name typed without an extension was written as it was, a file other programs do not offer.
TEST_F(FileCommands, SaveAsAddsTheExtensionWhenTheNameHasNone) {
  loadModified(file("song.mid", songBytes()));
  choose(dir.path("typed"));
  EXPECT_TRUE(saveFileAs(doc, asks));
  EXPECT_EQ(doc.fileName, dir.path("typed.mid"));
  EXPECT_TRUE(std::filesystem::exists(dir.path("typed.mid")));
  EXPECT_FALSE(std::filesystem::exists(dir.path("typed")));
}

TEST_F(FileCommands, FailedSaveKeepsTheOldFile) {
  std::vector<uint8_t> old = songBytes(100);
  std::string target = file("song.mid", old);
  loadModified(target);
  // A gap between two events that no MIDI file can hold: the writer refuses the song.
  doc.song.lastEvent->tick = 0x10000000;
  EXPECT_FALSE(saveFile(doc, asks));
  EXPECT_EQ(hooks.errors, std::vector<int>{404});
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(test::readFile(target), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);
}

// The editor replaced a read-only file as the tool did.
TEST_F(FileCommands, SaveRefusesAReadOnlyFileWithTheToolsMessage) {
  std::vector<uint8_t> old = songBytes(100);
  std::string target = file("keep.mid", old);
  loadModified(target);
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_FALSE(saveFile(doc, asks));
  EXPECT_EQ(hooks.errorTexts, std::vector<std::string>{"Failed to save file.\n" + target +
                                                       " is read-only"});
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(test::readFile(target), old);
}

TEST_F(FileCommands, SaveWithoutEventsDoesNothing) {
  markModified(doc);
  choose(dir.path("out.mid"));
  EXPECT_FALSE(saveFile(doc, asks));
  EXPECT_FALSE(saveFileAs(doc, asks));
  EXPECT_TRUE(hooks.fileRequests.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid")));
}

TEST_F(FileCommands, OpenReplacesTheSong) {
  std::string first = file("first.mid", songBytes(100));
  std::string second = file("second.mid", songBytes(50));
  ASSERT_TRUE(loadSong(doc, first).isDone());
  choose(second);
  openFile(doc, asks);
  EXPECT_EQ(doc.fileName, second);
  EXPECT_EQ(doc.song.firstEvent->data()[1], 50);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_EQ(hooks.fileRequests.back().title, "Open file");
  EXPECT_EQ(hooks.fileRequests.back().okText, "Open");
  EXPECT_EQ(hooks.fileRequests.back().initialText, "*.MID");
}

// Open and Save As started in the program's working folder, not where the song is.
TEST_F(FileCommands, OpenAndSaveAsStartInTheSongsFolderElseInTheLastOneChosen) {
  std::filesystem::create_directory(dir.path("songs"));
  std::string song = file("songs/song.mid", songBytes());
  std::string elsewhere = file("other.mid", songBytes());
  ASSERT_TRUE(loadSong(doc, song).isDone());
  choose(elsewhere);
  std::vector<std::function<void()>> dialogs = {[&] { openFile(doc, asks); }, [&] { saveFileAs(doc, asks); }};
  for (const auto& dialog : dialogs) {
    ASSERT_TRUE(loadSong(doc, song).isDone());
    dialog();
    EXPECT_EQ(hooks.fileRequests.back().startFolder, dir.path("songs"));
  }
  newSong(doc);  // untitled: where the last file was chosen
  openFile(doc, asks);
  EXPECT_EQ(hooks.fileRequests.back().startFolder, dir.dir().string());
}

// Opening another song kept the old marks as raw ticks, which meant other places in it.
TEST_F(FileCommands, ANewlyOpenedSongStartsUnmarked) {
  std::string song = file("song.mid", songBytes());
  std::vector<std::function<void()>> opens = {
      [&] { EXPECT_TRUE(loadSong(doc, song).isDone()); }, [&] { choose(song), openFile(doc, asks); },
      [&] { openNamedFile(doc, asks, song); }, [&] { newFile(doc, asks); }};
  for (const auto& open : opens) {
    doc.markFrom = 96;
    doc.markThru = 192;
    open();
    EXPECT_EQ(doc.markFrom, 0u);
    EXPECT_EQ(doc.markThru, 0u);
  }
}

// A failed Open closed the song that was open and left an empty Untitled window.
TEST_F(FileCommands, OpenFailureKeepsTheSongAsItWas) {
  std::string path = file("song.mid", songBytes());
  loadModified(path);
  doc.song.firstEvent->data()[1] = 42;
  answer(Answer::No);
  std::string bad = file("bad.mid", ByteBuilder().header(1, 0, 96).data());
  choose(bad);
  for (const auto& open : std::vector<std::function<void()>>{[&] { openFile(doc, asks); },
                                                             [&] { openNamedFile(doc, asks, bad); }}) {
    hooks.clear();
    open();
    EXPECT_EQ(hooks.errors, std::vector<int>{403});
    EXPECT_EQ(doc.song.eventCount, 2u);
    EXPECT_EQ(doc.song.firstEvent->data()[1], 42);
    EXPECT_EQ(doc.fileName, path);
    EXPECT_TRUE(doc.modified);
    EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] " + path);
  }
}

TEST_F(FileCommands, CancelledOpenKeepsTheSongAndItsUnsavedChanges) {
  std::string path = file("song.mid", songBytes());
  loadModified(path);
  answer(Answer::No);
  openFile(doc, asks);  // no file chosen
  EXPECT_EQ(doc.song.eventCount, 2u);
  EXPECT_EQ(doc.fileName, path);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] " + path);
}

// Untitled, Yes to the question, then the Save As dialog cancelled: the command that asked (New,
// Open, Exit, a dropped file) went on and discarded the song unsaved.
TEST_F(FileCommands, YesWithoutASuccessfulSaveCancelsTheCommandThatAsked) {
  std::string other = file("other.mid", songBytes(9));
  std::vector<std::function<void()>> commands = {
      [&] { openFile(doc, asks); }, [&] { newFile(doc, asks); }, [&] { EXPECT_FALSE(closeSong(doc, asks)); },
      [&] { openNamedFile(doc, asks, other); }};
  ASSERT_TRUE(loadSong(doc, file("song.mid", songBytes())).isDone());
  doc.fileName.clear();
  markModified(doc);
  answer(Answer::Yes);
  for (const auto& command : commands) {
    hooks.fileRequests.clear();
    command();
    ASSERT_EQ(hooks.fileRequests.size(), 1u);  // Save as only; no Open dialog
    EXPECT_EQ(hooks.fileRequests[0].title, "Save as");
    EXPECT_EQ(doc.song.eventCount, 2u);
    EXPECT_EQ(doc.song.firstEvent->data()[1], 100);
    EXPECT_TRUE(doc.modified);
    EXPECT_TRUE(doc.fileName.empty());
  }
}

TEST_F(FileCommands, MenuCommandsReachTheFileCommands) {
  std::string path = file("song.mid", songBytes(100));
  loadModified(path);
  doc.song.firstEvent->data()[1] = 7;
  runFileCommand(doc, asks, cmdSave);
  EXPECT_FALSE(doc.modified);
  Song saved;
  ASSERT_TRUE(loadSongFile(path, saved));
  EXPECT_EQ(describeEvents(saved), describeEvents(doc.song));

  std::string copy = dir.path("copy.mid");
  choose(copy);
  runFileCommand(doc, asks, cmdSaveAs);
  EXPECT_TRUE(std::filesystem::exists(copy));

  choose(file("other.mid", songBytes(9)));
  runFileCommand(doc, asks, cmdOpen);
  EXPECT_EQ(doc.song.firstEvent->data()[1], 9);

  runFileCommand(doc, asks, cmdNew);
  EXPECT_EQ(doc.song.eventCount, 0u);
  EXPECT_TRUE(doc.fileName.empty());
}

// The first song at start: a recovery file left by a killed program is offered first. Yes takes
// it as the modified song; No and Cancel open the named file and keep it for a later start.
TEST_F(FileCommands, TheFirstSongOffersARecoveryFileFirst) {
  const std::string path = file("song.mid", songBytes());
  loadModified(path);
  doc.song.firstEvent->data[1] = 42;
  ASSERT_TRUE(writeRecovery(doc));
  std::vector<std::string> titles;
  const FileAsks starting{[&](const std::string& text, const std::string& title) {
                            titles.push_back(title);
                            return hooks.askQuestion(text, title);
                          },
                          hooks.chooser(), {}};
  const struct {
    Answer reply;
    int velocity;
  } cases[] = {{Answer::No, 100}, {Answer::Cancel, 100}, {Answer::Yes, 42}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.reply));
    state.reset();  // the program was killed; a new one starts
    hooks.questions.clear();
    answer(c.reply);
    openFirstSong(doc, starting, path);
    ASSERT_EQ(hooks.questions.size(), 1u);
    EXPECT_EQ(hooks.questions[0].rfind("Recover unsaved changes to song.mid from ", 0), 0u);
    EXPECT_EQ(doc.fileName, path);
    EXPECT_EQ(doc.song.firstEvent->data[1], c.velocity);
    EXPECT_EQ(doc.modified, c.reply == Answer::Yes);
  }
  EXPECT_EQ(titles, std::vector<std::string>(3, "Recovery"));

  // Saved, nothing is left to offer: the next start opens the file without a question.
  ASSERT_TRUE(saveFile(doc, starting));
  state.reset();
  hooks.questions.clear();
  openFirstSong(doc, starting, path);
  EXPECT_TRUE(hooks.questions.empty());
  EXPECT_EQ(doc.song.firstEvent->data[1], 42);
  EXPECT_FALSE(doc.modified);
}

}  // namespace
}  // namespace duzidu
