// Crash recovery: while the song has unsaved changes, a copy of it goes now and then to a
// recovery file in the user's state folder, so that a killed program or a machine that lost power
// costs at most the last few minutes of work. The next start offers the copy when it is newer
// than the file it belongs to.
#pragma once

#include <optional>
#include <string>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

// "VEVODUDe"/"AutosaveSeconds": how often the recovery file is written; 0 turns it off.
inline constexpr const char* autosaveSecondsKey = "AutosaveSeconds";
inline constexpr int defaultAutosaveSeconds = 120;
// The profile's value, defaultAutosaveSeconds when absent; below 0 counts as 0.
int autosaveSeconds();

// $XDG_STATE_HOME/duzidu, else ~/.local/state/duzidu; empty when neither can be found.
std::string recoveryFolder();
// The recovery file of a song file, or of the untitled song when `songPath` is empty, for the
// program's document `number` (another window's copy of the same song, or another untitled one,
// gets a name of its own). A file "NAME.path" beside it holds the song's path, for a start that
// names no file.
std::string recoveryFileFor(const std::string& songPath, int number = 0);

// Writes the song, while it is modified and has events, to its recovery file through the same
// safe save as Save; the song's own file, its name and its modified flag stay as they are. true
// when written.
bool writeRecovery(Document& doc);
// Removes the recovery file this session wrote: the changes it held were saved or discarded.
void dropRecovery(Document& doc);
// After the song was saved to `path`: removes this session's recovery file, and the one of `path`
// that an earlier session left.
void recoverySaved(Document& doc, const std::string& path);

// A recovery file offered at start, with the question that offers it.
struct RecoveryOffer {
  std::string recovery;  // the recovery file
  std::string songPath;  // the song it belongs to; empty for the untitled song
  std::string question;  // "Recover unsaved changes to song.mid from 14:32?"
};
inline constexpr const char* recoveryTitle = "Recovery";

// At start: the recovery file of `commandLineFile` (with none named, the newest recovery file),
// when it is newer than the file it belongs to. nullopt when there is nothing to offer. The window
// asks the offer's question: Yes recovers it, No keeps it for a later start.
std::optional<RecoveryOffer> findRecovery(const std::string& commandLineFile);
// Opens the offered file as a modified song named after the file it belongs to; it is this
// session's recovery file from now on. A file that cannot be read is refused with the reason and
// leaves the song as it was.
EditResult recoverSong(Document& doc, const RecoveryOffer& offer);

}  // namespace duzidu
