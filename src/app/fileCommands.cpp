#include "app/fileCommands.h"

#include "app/songWarningTexts.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "platform/viewHooks.h"
#include "playback/transport.h"

namespace duzidu {

namespace {

// Every event goes, so the play cursor must not stay on one of them.
void emptySong() {
  clearSong(currentSong);
  playCursor = nullptr;
}

void loadFailed() {
  fileName.clear();
  updateTitle();
  showError(msgLoadFailed);
}

}  // namespace

void newSong() {
  if (!beforeEdit()) return;
  emptySong();
  fileName.clear();
  afterEdit();
  modified = false;
  clearUndo();
  resetPosition();
  updateTitle();
}

void newFile() {
  if (closeSong()) newSong();
}

bool loadSong() { return loadSong(fileName); }

bool loadSong(const std::string& path) {
  fileName = path;
  FileImage image;
  if (!image.open(fileName, nullptr)) {
    loadFailed();
    return false;
  }
  if (!beforeEdit()) {
    loadFailed();
    return false;
  }
  playCursor = nullptr;  // the reader replaces the whole list
  bool loaded = readSongImage(image, fileName, currentSong, nullptr);
  image.close();
  if (loaded) {
    afterEdit();
    modified = false;
    clearUndo();
    resetPosition();
    updateTitle();
    // What was lost is said once, at the load, not only in the Header panel.
    std::string lost = songLoadWarning(currentSong);
    if (!lost.empty()) viewHooks().showWarning(fileName + ":\n" + lost, warningTitle);
    return true;
  }
  emptySong();
  loadFailed();
  return false;
}

void initialLoad(const std::string& commandLineFile) {
  if (commandLineFile.empty())
    newSong();
  else
    loadSong(commandLineFile);
}

bool saveSongTo() { return saveSongTo(fileName); }

bool saveSongTo(const std::string& path) {
  if (currentSong.eventCount == 0) return false;
  // Written as format 1 when format 0 cannot hold the tracks; the Header panel shows the format.
  if (settleFormatForSaving(currentSong)) viewHooks().refreshHeaderPanel();
  std::string reason;
  if (!saveSongFile(path, currentSong, &reason)) {
    viewHooks().showError(msgSaveFailed, std::string(messageText(msgSaveFailed)) + "\n" + reason);
    return false;
  }
  modified = false;
  updateTitle();
  return true;
}

bool saveFile() {
  if (fileName.empty()) return saveFileAs();
  return saveSongTo();
}

bool saveFileAs() {
  if (currentSong.eventCount == 0) return false;
  std::string path;
  if (!fileDialog("Save as", songFileFilter, "Save", path)) return false;
  bool saved = saveSongTo(path);
  // An untitled song takes the chosen name, also when writing failed.
  if (fileName.empty()) {
    fileName = path;
    updateTitle();
  }
  return saved;
}

namespace {

enum class SaveQuestion { NotAsked, Cancelled, Saved, Discarded };

SaveQuestion askToSave() {
  if (!modified || currentSong.eventCount == 0) return SaveQuestion::NotAsked;
  switch (viewHooks().askQuestion(savePrompt, warningTitle)) {
    case Answer::Yes:
      // The user wants the changes kept: a cancelled or failed save must not discard them.
      return saveFile() ? SaveQuestion::Saved : SaveQuestion::Cancelled;
    case Answer::No: return SaveQuestion::Discarded;
    case Answer::Cancel: break;
  }
  return SaveQuestion::Cancelled;
}

}  // namespace

bool querySave() {
  if (askToSave() == SaveQuestion::Cancelled) return false;
  modified = false;
  return true;
}

bool closeSong() {
  if (isSongBusy()) return false;
  stopPlayback();
  if (!querySave()) return false;
  // Without room for an undo snapshot the song is discarded all the same: the user has decided.
  [[maybe_unused]] bool snapshot = beforeEdit();
  emptySong();
  afterEdit();
  modified = false;
  return true;
}

void openFile() {
  if (isSongBusy()) return;
  bool wasModified = modified;
  SaveQuestion answer = askToSave();
  if (answer == SaveQuestion::Cancelled) return;
  modified = false;
  updateTitle();
  std::string path;
  if (!fileDialog("Open file", songFileFilter, "Open", path)) {
    // The song stays: so do its unsaved changes, and the marker that shows them.
    if (answer == SaveQuestion::Discarded) {
      modified = wasModified;
      updateTitle();
    }
    return;
  }
  fileName = path;
  if (closeSong()) loadSong();
}

void openNamedFile(const std::string& path) {
  if (isSongBusy() || path.empty()) return;
  if (askToSave() == SaveQuestion::Cancelled) return;
  modified = false;
  fileName = path;
  if (closeSong()) loadSong();
}

}  // namespace duzidu
