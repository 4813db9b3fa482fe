#include "app/fileCommands.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include <sys/stat.h>

#include "app/appState.h"
#include "app/document.h"
#include "app/editBracket.h"
#include "model/eventBuffer.h"
#include "model/smfFile.h"
#include "model/smfReader.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/transport.h"

namespace duzidu {

namespace {

// The whole file in memory; false when it cannot be opened or read in full.
bool readWholeFile(const std::string& path, std::unique_ptr<uint8_t[]>& bytes, size_t& size) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  bool ok = false;
  // A folder opens too, and claims a size no allocation should be asked for.
  struct stat info {};
  if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) &&
      std::fseek(file, 0, SEEK_END) == 0) {
    long end = std::ftell(file);
    if (end >= 0 && std::fseek(file, 0, SEEK_SET) == 0) {
      size = static_cast<size_t>(end);
      bytes.reset(new (std::nothrow) uint8_t[size ? size : 1]);
      ok = bytes && std::fread(bytes.get(), 1, size, file) == size;
    }
  }
  std::fclose(file);
  return ok;
}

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
  std::unique_ptr<uint8_t[]> bytes;
  size_t size = 0;
  if (!readWholeFile(fileName, bytes, size)) {
    loadFailed();
    return false;
  }
  if (!beforeEdit()) {
    loadFailed();
    return false;
  }
  playCursor = nullptr;  // the reader replaces the whole list
  int result = readSmf(bytes.get(), size, currentSong);
  bytes.reset();
  if (result == 0) {
    sortEvents(currentSong);
    if (retimeSong(currentSong) == 0) {
      afterEdit();
      modified = false;
      clearUndo();
      resetPosition();
      updateTitle();
      return true;
    }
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
  if (!saveSongFile(path, currentSong)) {
    showError(msgSaveFailed);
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

}  // namespace duzidu
