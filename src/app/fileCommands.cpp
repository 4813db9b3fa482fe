#include "app/fileCommands.h"

#include <string>

#include "app/songRecovery.h"
#include "app/songWarningTexts.h"
#include "app/textEncodingChoice.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

// Every event goes, so the play cursor must not stay on one of them.
void emptySong(Document& doc) {
  clearSong(doc.song);
  dropPlayCursor(doc);
}

// A loaded song takes the current one's place: under its own name, unmodified, without undo
// history, at its start and with nothing marked (marks are ticks of the song they were set in).
void installSong(Document& doc, Song& loaded, const std::string& path) {
  stopPlayback(doc);  // not to be resumed: the new song starts at its beginning
  pausePlaybackForChange(doc);
  dropPlayCursor(doc);
  moveSong(doc.song, loaded);
  doc.fileName = path;
  doc.markFrom = doc.markThru = 0;
  afterEdit(doc);
  dropRecovery(doc);  // the old song's changes were saved or discarded
  doc.modified = false;
  clearUndo(doc);
  resetPosition(doc);
  updateTitle(doc);
}

}  // namespace

EditResult newSong(Document& doc) {
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  emptySong(doc);
  chooseSongEncoding(doc.song, defaultTextEncoding());
  doc.fileName.clear();
  doc.markFrom = doc.markThru = 0;
  afterEdit(doc);
  dropRecovery(doc);
  doc.modified = false;
  clearUndo(doc);
  resetPosition(doc);
  updateTitle(doc);
  return EditResult::done();
}

bool shownResult(Document& doc, int messageId, const EditResult& result) {
  if (result.outcome == EditResult::Outcome::Refused) showError(doc, messageId, result.reason);
  return result.isDone();
}

EditResult loadSong(Document& doc, const std::string& path) {
  Song loaded;
  std::string reason;
  if (!loadSongFile(path, loaded, &reason)) return EditResult::refused(reason);
  chooseSongEncoding(loaded, defaultTextEncoding());
  installSong(doc, loaded, path);
  // What was lost is said once, at the load, not only in the Header panel.
  std::string lost = songLoadWarning(doc.song);
  if (!lost.empty()) doc.hooks().showWarning(path + ":\n" + lost, warningTitle);
  return EditResult::done();
}

void initialLoad(Document& doc, const std::string& commandLineFile) {
  if (commandLineFile.empty() ||
      !shownResult(doc, msgLoadFailed, loadSong(doc, commandLineFile)))
    newSong(doc);
}

std::string withSongExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name.find('.') != std::string::npos) return path;
  return path + ".mid";
}

EditResult saveSongTo(Document& doc, const std::string& path) {
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  // Written as format 1 when format 0 cannot hold the tracks; the Header panel shows the format.
  if (settleFormatForSaving(doc.song)) doc.hooks().documentChanged(changeHeader);
  std::string reason;
  if (!saveSongFile(path, doc.song, &reason)) return EditResult::refused(reason);
  doc.fileName = path;
  doc.modified = false;
  updateTitle(doc);
  recoverySaved(doc, path);
  return EditResult::done();
}

bool needsSaveQuestion(const Document& doc) { return doc.modified && doc.song.eventCount > 0; }

std::string songStartFolder(const Document& doc) {
  if (doc.fileName.empty()) return {};
  std::string folder = folderOf(doc.fileName);
  return folder.empty() ? "." : folder;
}

bool discardSong(Document& doc) {
  if (isSongBusy(doc)) return false;
  stopPlayback(doc);
  // Without room for an undo snapshot the song is discarded all the same: the user has decided.
  [[maybe_unused]] bool snapshot = beforeEdit(doc);
  emptySong(doc);
  afterEdit(doc);
  doc.modified = false;
  dropRecovery(doc);
  return true;
}

}  // namespace duzidu
