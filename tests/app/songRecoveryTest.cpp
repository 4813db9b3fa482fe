/*
 * Tests the recovery files that keep unsaved song changes when the program dies. writeRecovery
 * stores a modified song in a file of its own per document under the state folder. findRecovery
 * offers that file at the next start, unless the song's file is newer, and recoverSong loads it.
 * Saving, discarding or starting a new song removes it. Each test points XDG_STATE_HOME at a
 * temporary folder and writes a one-note song there, and state.reset() models a restart.
 */
#include "app/songRecovery.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/fileCommands.h"
#include "document/document.h"
#include "model/smfFile.h"
#include "platform/profile.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;

// One track, format 1, division 96: a note 60 and its note-off 0x60 ticks later. The velocity byte
// is what the tests change and check.
std::vector<uint8_t> songBytes(int velocity = 100) {
  return ByteBuilder()
      .header(1, 1, 96)
      .track(ev({0x00, 0x90, 60, velocity, 0x60, 0x80, 60, 0}))
      .data();
}

// An environment variable set for one test and put back afterwards.
class ScopedEnv {
 public:
  // Remembers whether the variable was set and its old text; a null value unsets it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  // Puts back the old text, or unsets the variable if it was absent before.
  ~ScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

class SongRecovery : public ::testing::Test {
 protected:
  // The song loaded from its file, then changed without being saved.
  void editSong() {
    // Sets the first event's velocity to 42 on an unsaved, modified document, so a recovery copy
    // differs from the file's 100.
    ASSERT_TRUE(loadSong(doc, song).isDone());
    doc.song.firstEvent->data()[1] = 42;
    markModified(doc);
  }
  std::string recovery() const { return recoveryFileFor(song); }

  GlobalStateGuard state;

  Document& doc = state.doc;
  RecordingHooks& hooks = state.hooks;
  test::TempDir dir;
  // Members initialize in declaration order, so dir exists before stateHome and song take paths
  // from it.
  ScopedEnv stateHome{"XDG_STATE_HOME", dir.path("state").c_str()};
  std::string song = [this] {
    test::writeFile(dir.path("song.mid"), songBytes());
    return dir.path("song.mid");
  }();
};

TEST_F(SongRecovery, TheFolderFollowsTheBaseDirectoryRules) {
  EXPECT_EQ(recoveryFolder(), dir.path("state") + "/duzidu");
  ScopedEnv home("HOME", "/home/user");
  // An empty or relative XDG_STATE_HOME is ignored in favour of HOME/.local/state.
  for (const char* unusable : {"", "relative/state"}) {
    ScopedEnv state("XDG_STATE_HOME", unusable);
    EXPECT_EQ(recoveryFolder(), "/home/user/.local/state/duzidu") << unusable;
  }
  // One file per song, however the song was named.
  EXPECT_EQ(recoveryFileFor(dir.path("./song.mid")), recoveryFileFor(song));
  EXPECT_NE(recoveryFileFor(dir.path("other.mid")), recoveryFileFor(song));
  EXPECT_NE(recoveryFileFor(""), recoveryFileFor(song));
}

// Guards against two windows on the same song (or two untitled ones) writing one recovery file,
// each over the other's changes.
TEST_F(SongRecovery, EachOpenDocumentKeepsARecoveryFileOfItsOwn) {
  Document other;
  // recoveryNumber 1 keeps the second document's file apart from the first's, even on the same
  // song.
  other.recoveryNumber = 1;
  editSong();
  ASSERT_TRUE(loadSong(other, song).isDone());
  other.song.firstEvent->data()[1] = 43;
  markModified(other);
  // Both rounds, titled and untitled, must give two distinct files that keep each document's own
  // velocity.
  for (bool untitled : {false, true}) {
    if (untitled) {
      doc.fileName.clear();
      other.fileName.clear();
    }
    ASSERT_TRUE(writeRecovery(doc));
    ASSERT_TRUE(writeRecovery(other));
    ASSERT_NE(doc.sessionRecovery, other.sessionRecovery) << untitled;
    Song mine, theirs;
    ASSERT_TRUE(loadSongFile(doc.sessionRecovery, mine));
    ASSERT_TRUE(loadSongFile(other.sessionRecovery, theirs));
    EXPECT_EQ(mine.firstEvent->data()[1], 42);
    EXPECT_EQ(theirs.firstEvent->data()[1], 43);
  }
  // Removes the second document's recovery file before the test ends.
  dropRecovery(other);
}

TEST_F(SongRecovery, AutosaveSecondsFromTheProfile) {
  // Gives 120 when unset; negative text reads as 0.
  EXPECT_EQ(autosaveSeconds(), 120);
  for (auto [text, seconds] : std::vector<std::pair<const char*, int>>{
           {"30", 30}, {"0", 0}, {"-5", 0}}) {
    profile().write(profileAppEditor, "AutosaveSeconds", text);
    EXPECT_EQ(autosaveSeconds(), seconds) << text;
  }
}

TEST_F(SongRecovery, AModifiedSongIsWrittenWithoutTouchingItsFileNameOrMarker) {
  ASSERT_TRUE(loadSong(doc, song).isDone());
  // An unmodified song writes nothing and creates no file.
  EXPECT_FALSE(writeRecovery(doc));  // nothing unsaved
  EXPECT_FALSE(std::filesystem::exists(recovery()));

  editSong();
  hooks.clear();
  ASSERT_TRUE(writeRecovery(doc));
  EXPECT_EQ(doc.fileName, song);
  EXPECT_TRUE(doc.modified);
  // No file-change notification, the song file unchanged, and the recovery folder open to its
  // owner alone.
  EXPECT_EQ(hooks.changed & changeFile, 0u);  // the title stays
  EXPECT_EQ(test::readFile(song), songBytes());
  Song copy;
  ASSERT_TRUE(loadSongFile(recovery(), copy));
  EXPECT_EQ(copy.firstEvent->data()[1], 42);
  EXPECT_EQ(std::filesystem::status(recoveryFolder()).permissions(),
            std::filesystem::perms::owner_all);
}

TEST_F(SongRecovery, TakenAtStartItIsTheModifiedSongAndSavingRemovesIt) {
  editSong();
  ASSERT_TRUE(writeRecovery(doc));
  state.reset();  // the program was killed; a new one starts
  const std::optional<RecoveryOffer> offer = findRecovery(song);
  ASSERT_TRUE(offer);
  // The question names the song's base name and a two-digit hour and minute.
  EXPECT_TRUE(std::regex_match(
      offer->question,
      std::regex("Recover unsaved changes to song\\.mid from [0-9]{2}:[0-9]{2}\\?")))
      << offer->question;
  ASSERT_TRUE(recoverSong(doc, *offer).isDone());
  EXPECT_EQ(doc.song.firstEvent->data()[1], 42);
  EXPECT_EQ(doc.fileName, song);
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(titleText(doc), "VU DUVE Duzidu - [*] " + song);
  EXPECT_TRUE(std::filesystem::exists(recovery()));

  EXPECT_TRUE(saveSongTo(doc, doc.fileName).isDone());
  EXPECT_FALSE(std::filesystem::exists(recovery()));
  // Saving removes the recovery file and the file of the same name with .path added.
  EXPECT_FALSE(std::filesystem::exists(recovery() + ".path"));
  ASSERT_TRUE(loadSong(doc, song).isDone());
  EXPECT_EQ(doc.song.firstEvent->data()[1], 42);
}

TEST_F(SongRecovery, NotTakenItStaysForTheNextStartUntilTheSongIsSaved) {
  editSong();
  ASSERT_TRUE(writeRecovery(doc));
  state.reset();
  ASSERT_TRUE(findRecovery(song));
  initialLoad(doc, song);  // the offer declined
  EXPECT_EQ(doc.song.firstEvent->data()[1], 100);  // the file as it was saved
  EXPECT_FALSE(doc.modified);
  ASSERT_TRUE(discardSong(doc));  // a clean exit of this session
  EXPECT_TRUE(std::filesystem::exists(recovery()));

  // A start without a file finds it too.
  state.reset();
  // With no file name given, the recovery is still found and reports the song's path.
  std::optional<RecoveryOffer> offer = findRecovery("");
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->songPath, song);
  ASSERT_TRUE(recoverSong(doc, *offer).isDone());
  EXPECT_EQ(doc.fileName, song);
  EXPECT_EQ(doc.song.firstEvent->data()[1], 42);

  // Once the song's file is newer, nothing is offered.
  state.reset();
  editSong();
  ASSERT_TRUE(writeRecovery(doc));
  doc.sessionRecovery.clear();  // killed again
  // Moves the song file's modification time an hour ahead and leaves its access time alone
  // (UTIME_OMIT), so the file is newer than the recovery.
  struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
  later[1].tv_sec = ::time(nullptr) + 3600;
  ASSERT_EQ(::utimensat(AT_FDCWD, song.c_str(), later, 0), 0);
  EXPECT_FALSE(findRecovery(song));
}

// A recovery file that cannot be read is refused and leaves the song as it was.
TEST_F(SongRecovery, AnUnreadableRecoveryFileLeavesTheSong) {
  editSong();
  ASSERT_TRUE(writeRecovery(doc));
  state.reset();
  ASSERT_TRUE(loadSong(doc, song).isDone());
  const std::optional<RecoveryOffer> offer = findRecovery(song);
  ASSERT_TRUE(offer);
  // Overwrites the recovery with bytes that are not a MIDI file.
  test::writeFile(offer->recovery, {'n', 'o', 't', ' ', 'M', 'I', 'D', 'I'});
  EXPECT_FALSE(recoverSong(doc, *offer).isDone());
  EXPECT_EQ(doc.song.firstEvent->data[1], 100);
  EXPECT_FALSE(doc.modified);
  // The failed recovery keeps velocity 100, leaves the document unmodified and records no session
  // recovery file.
  EXPECT_TRUE(doc.sessionRecovery.empty());
}

TEST_F(SongRecovery, SavingOrDiscardingTheChangesRemovesIt) {
  // Four ways to end the edit: save in place, discard, save to another file, and start a new song.
  std::vector<std::function<void()>> ends = {
      [&] { EXPECT_TRUE(saveSongTo(doc, doc.fileName).isDone()); },
      [&] { EXPECT_TRUE(discardSong(doc)); },  // the changes given up
      [&] { EXPECT_TRUE(saveSongTo(doc, dir.path("copy.mid")).isDone()); },
      [&] { EXPECT_TRUE(newSong(doc).isDone()); },
  };
  for (const auto& end : ends) {
    editSong();
    ASSERT_TRUE(writeRecovery(doc));
    end();
    EXPECT_FALSE(std::filesystem::exists(recovery()));
    EXPECT_FALSE(std::filesystem::exists(recoveryFileFor(dir.path("copy.mid"))));
    // Rewrites the original bytes, so the next round's edit again starts from velocity 100.
    test::writeFile(song, songBytes());
  }
}

TEST_F(SongRecovery, AnUntitledSongIsRecoveredUntitled) {
  editSong();
  doc.fileName.clear();
  ASSERT_TRUE(writeRecovery(doc));
  // An untitled song gets a recovery file of its own, under the empty name.
  EXPECT_TRUE(std::filesystem::exists(recoveryFileFor("")));
  state.reset();
  const std::optional<RecoveryOffer> offer = findRecovery("");
  ASSERT_TRUE(offer);
  // rfind at position 0 checks that the question begins with this text.
  EXPECT_EQ(offer->question.rfind("Recover unsaved changes to (Untitled) from ", 0), 0u);
  ASSERT_TRUE(recoverSong(doc, *offer).isDone());
  EXPECT_TRUE(doc.fileName.empty());
  EXPECT_TRUE(doc.modified);
  EXPECT_EQ(doc.song.firstEvent->data()[1], 42);
}

}  // namespace
}  // namespace duzidu
