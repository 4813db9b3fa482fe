/*
 * Turns the File menu's commands into calls on the core's file functions, with a FileAsks bundle
 * supplying the window's question box, file chooser and optional new-window opener. A command that
 * replaces or empties the song first goes through askToSave, and its false answer stops the
 * command. closeSong also stops playback and clears the modified flag before discarding. The open
 * commands may hand the path to a new window when the song is modified or named, falling back to
 * replacing it here when no window can be made. Load and save results go through shownResult with
 * the matching error message.
 */
#include "ui/fileMenu.h"

#include <optional>

#include "app/fileCommands.h"
#include "app/songRecovery.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "platform/commandIds.h"
#include "ui/fileChooser.h"
#include "ui/mainWindow.h"
#include "ui/messageBoxes.h"

namespace duzidu {

FileAsks windowFileAsks(MainWindow& window) {
  FileAsks asks;
  asks.question = [&window](const std::string& text, const std::string& title) {
    return askYesNoCancel(&window, QString::fromStdString(text), QString::fromStdString(title));
  };
  asks.chooseFile = [&window](const FileRequest& request, std::string& path) {
    return chooseFileDialog(&window, request, path);
  };
  // Copied only when the window set one; otherwise it stays empty and opensBeside returns false.
  if (window.openInNewWindow) asks.openInNewWindow = window.openInNewWindow;
  return asks;
}

void runFileCommand(Document& doc, const FileAsks& asks, int commandId) {
  switch (commandId) {
    case cmdNew: newFile(doc, asks); break;
    case cmdOpen: openFile(doc, asks); break;
    case cmdSave: saveFile(doc, asks); break;
    case cmdSaveAs: saveFileAs(doc, asks); break;
    default: break;
  }
}

void newFile(Document& doc, const FileAsks& asks) {
  if (closeSong(doc, asks)) newSong(doc);
}

bool saveFile(Document& doc, const FileAsks& asks) {
  // An unnamed song has no file to write to, so Save falls through to Save As.
  if (doc.fileName.empty()) return saveFileAs(doc, asks);
  return shownResult(doc, msgSaveFailed, saveSongTo(doc, doc.fileName));
}

bool saveFileAs(Document& doc, const FileAsks& asks) {
  // An empty song is not written: false without showing the chooser.
  if (doc.song.eventCount == 0) return false;
  std::string path;
  if (!fileDialog(asks.chooseFile, "Save as", songFileFilter, "Save", path, songStartFolder(doc)))
    return false;
  return shownResult(doc, msgSaveFailed, saveSongTo(doc, withSongExtension(path)));
}

bool askToSave(Document& doc, const FileAsks& asks) {
  if (!needsSaveQuestion(doc)) return true;
  // With no question function the answer counts as Cancel, so the command stops rather than
  // dropping changes unasked.
  switch (asks.question ? asks.question(savePrompt, warningTitle) : Answer::Cancel) {
    case Answer::Yes: return saveFile(doc, asks);
    case Answer::No: return true;
    case Answer::Cancel: break;
  }
  return false;
}

bool closeSong(Document& doc, const FileAsks& asks) {
  // A busy song returns before playback stops, so nothing changes.
  if (isSongBusy(doc)) return false;
  stopPlayback(doc);
  if (!askToSave(doc, asks)) return false;
  doc.modified = false;  // answered: saved or given up
  return discardSong(doc);
}

namespace {

// A song with changes or a name of its own keeps its window: another file opens beside it.
bool opensBeside(const Document& doc, const FileAsks& asks) {
  // Needs both a reason to keep this song and a way to open another window; an unnamed, unmodified
  // song is simply replaced.
  return (doc.modified || !doc.fileName.empty()) && asks.openInNewWindow;
}

}  // namespace

// The song is replaced only once the new file has been read: a file that cannot be loaded leaves
// it as it was, unsaved changes and their marker included.
void openFile(Document& doc, const FileAsks& asks) {
  if (isSongBusy(doc)) return;
  const bool beside = opensBeside(doc, asks);
  // Opening beside needs no save question because this song stays; otherwise it is asked now,
  // before the chooser, so Cancel costs no file choice.
  if (!beside && !askToSave(doc, asks)) return;
  std::string path;
  if (!fileDialog(asks.chooseFile, "Open file", songFileFilter, "Open", path,
                  songStartFolder(doc)))
    return;
  if (beside) {
    // true means the new window took the file and this song is untouched.
    if (asks.openInNewWindow(path)) return;
    // No room for another window: the file takes this song's place.
    if (!askToSave(doc, asks)) return;
  }
  shownResult(doc, msgLoadFailed, loadSong(doc, path));
}

void openNamedFile(Document& doc, const FileAsks& asks, const std::string& path) {
  if (isSongBusy(doc) || path.empty()) return;
  // Same rule as openFile, but the path is already known, so the save question comes only when no
  // window took it.
  if (opensBeside(doc, asks) && asks.openInNewWindow(path)) return;
  if (!askToSave(doc, asks)) return;
  shownResult(doc, msgLoadFailed, loadSong(doc, path));
}

void openFirstSong(Document& doc, const FileAsks& asks, const std::string& commandLineFile) {
  const std::optional<RecoveryOffer> offer = findRecovery(commandLineFile);
  // Recovery ends the start-up only when offered, asked, answered Yes and loaded; any other case,
  // including a failed recovery after its error box, falls through to initialLoad.
  if (offer && asks.question && asks.question(offer->question, recoveryTitle) == Answer::Yes &&
      shownResult(doc, msgLoadFailed, recoverSong(doc, *offer)))
    return;
  initialLoad(doc, commandLineFile);
}

}  // namespace duzidu
