#include "app/fileCommands.h"

#include <string>

#include "app/settings.h"
#include "app/songRecovery.h"
#include "app/songWarningTexts.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

namespace {

// Every event goes, so the play cursor must not stay on one of them.
void emptySong() {
  clearSong(currentSong);
  programPlayer().playCursor = nullptr;
}

// Where Open and Save As start: the open song's folder, else the folder chosen last.
std::string songStartFolder() {
  if (fileName.empty()) return {};
  std::string folder = folderOf(fileName);
  return folder.empty() ? "." : folder;
}

// A loaded song takes the current one's place: under its own name, unmodified, without undo
// history, at its start and with nothing marked (marks are ticks of the song they were set in).
void installSong(Song& loaded, const std::string& path) {
  programPlayer().stop();  // not to be resumed: the new song starts at its beginning
  pausePlaybackForChange();
  programPlayer().playCursor = nullptr;
  moveSong(currentSong, loaded);
  fileName = path;
  markFrom = markThru = 0;
  afterEdit();
  dropRecovery();  // the old song's changes were saved or discarded
  modified = false;
  clearUndo();
  resetPosition();
  updateTitle();
}

}  // namespace

void newSong() {
  if (!beforeEdit()) return;
  emptySong();
  chooseSongEncoding(currentSong, textEncodingSetting);
  fileName.clear();
  markFrom = markThru = 0;
  afterEdit();
  dropRecovery();
  modified = false;
  clearUndo();
  resetPosition();
  updateTitle();
}

void newFile() {
  if (closeSong()) newSong();
}

bool loadSong(const std::string& path) {
  Song loaded;
  std::string reason;
  if (!loadSongFile(path, loaded, &reason)) {
    showError(msgLoadFailed, reason);
    return false;
  }
  chooseSongEncoding(loaded, textEncodingSetting);
  installSong(loaded, path);
  // What was lost is said once, at the load, not only in the Header panel.
  std::string lost = songLoadWarning(currentSong);
  if (!lost.empty()) viewHooks().showWarning(path + ":\n" + lost, warningTitle);
  return true;
}

void initialLoad(const std::string& commandLineFile) {
  if (offerRecovery(commandLineFile)) return;
  if (commandLineFile.empty() || !loadSong(commandLineFile)) newSong();
}

std::string withSongExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + ".mid";
}

bool saveSongTo() { return saveSongTo(fileName); }

bool saveSongTo(const std::string& path) {
  if (currentSong.eventCount == 0) return false;
  // Written as format 1 when format 0 cannot hold the tracks; the Header panel shows the format.
  if (settleFormatForSaving(currentSong)) viewHooks().refreshHeaderPanel();
  std::string reason;
  if (!saveSongFile(path, currentSong, &reason)) {
    showError(msgSaveFailed, reason);
    return false;
  }
  fileName = path;
  modified = false;
  updateTitle();
  recoverySaved(path);
  return true;
}

bool saveFile() {
  if (fileName.empty()) return saveFileAs();
  return saveSongTo();
}

bool saveFileAs() {
  if (currentSong.eventCount == 0) return false;
  std::string path;
  if (!fileDialog("Save as", songFileFilter, "Save", path, songStartFolder())) return false;
  return saveSongTo(withSongExtension(path));
}

namespace {

// The save question; false when the command that asked must not go on: the user cancelled, or
// wanted the changes kept and they could not be saved (the Save As dialog cancelled included).
bool askToSave() {
  if (!modified || currentSong.eventCount == 0) return true;
  switch (viewHooks().askQuestion(savePrompt, warningTitle)) {
    case Answer::Yes: return saveFile();
    case Answer::No: return true;
    case Answer::Cancel: break;
  }
  return false;
}

}  // namespace

bool querySave() {
  if (!askToSave()) return false;
  modified = false;
  return true;
}

bool closeSong() {
  if (isSongBusy()) return false;
  programPlayer().stop();
  if (!querySave()) return false;
  // Without room for an undo snapshot the song is discarded all the same: the user has decided.
  [[maybe_unused]] bool snapshot = beforeEdit();
  emptySong();
  afterEdit();
  modified = false;
  dropRecovery();
  return true;
}

// The song is replaced only once the new file has been read: a file that cannot be loaded leaves
// it as it was, unsaved changes and their marker included.
void openFile() {
  if (isSongBusy()) return;
  if (!askToSave()) return;
  std::string path;
  if (!fileDialog("Open file", songFileFilter, "Open", path, songStartFolder())) return;
  loadSong(path);
}

void openNamedFile(const std::string& path) {
  if (isSongBusy() || path.empty()) return;
  if (!askToSave()) return;
  loadSong(path);
}

}  // namespace duzidu
