// The File menu's New, Open, Save and Save As, the save question, closing a song and the first
// song at start-up, as a window runs them: it asks the questions, chooses the file and decides
// whether a song opens in a window of its own, then calls the file commands of the core
// (app/fileCommands.h, app/songRecovery.h) with the answers.
#pragma once

#include <functional>
#include <string>

#include "platform/fileRequest.h"
#include "platform/viewHooks.h"

namespace duzidu {

struct Document;
class MainWindow;

// What the file commands ask of the window they run for.
struct FileAsks {
  // A Yes/No/Cancel box with the warning icon.
  std::function<Answer(const std::string& text, const std::string& title)> question;
  FileChooser chooseFile;
  // Opens the file in a main window of its own; false when none could be made. Empty where a song
  // cannot open beside another.
  std::function<bool(const std::string& path)> openInNewWindow;
};

// The main window's own: its boxes and chooser, and the program's new windows.
FileAsks windowFileAsks(MainWindow& window);

// File > New, Open, Save and Save As; other ids do nothing.
void runFileCommand(Document& doc, const FileAsks& asks, int commandId);

// File > New: closeSong, then newSong when the user did not cancel.
void newFile(Document& doc, const FileAsks& asks);
// File > Open: the save question, the file chooser (in the song's folder), then loadSong. Where
// the windows can, a modified or named song keeps its window and the file opens in a new one,
// without the question.
void openFile(Document& doc, const FileAsks& asks);
// Opens the file as File > Open does once the file is chosen (a file dropped on the window): in
// a new window as File > Open would, else the save question first; Cancel leaves everything as
// it was.
void openNamedFile(Document& doc, const FileAsks& asks, const std::string& path);
// The two save commands return true when the song was written (then it is no longer modified).
bool saveFile(Document& doc, const FileAsks& asks);
// Save As names the song after the file it wrote; a name typed without an extension gets ".mid".
// Cancelling the chooser or a failed write leaves the name and the modified flag as they were.
bool saveFileAs(Document& doc, const FileAsks& asks);
// The save question for a modified song that has events (Yes saves it); the modified flag stays.
// false when the command that asked must not go on: the user cancelled, or wanted the changes
// kept and they could not be saved (the Save As chooser cancelled included).
bool askToSave(Document& doc, const FileAsks& asks);
// Stops playback, asks the save question and empties the song; false when cancelled (or the song
// is held by an open dialog), and then nothing changed.
bool closeSong(Document& doc, const FileAsks& asks);
// The first work after start-up: a recovery file of unsaved changes, when there is one, is
// offered ("Recover unsaved changes to song.mid from 14:32?"); Yes opens it as the modified song.
// Else (also when it cannot be read, which the error box says) initialLoad of the file named on
// the command line.
void openFirstSong(Document& doc, const FileAsks& asks, const std::string& commandLineFile);

}  // namespace duzidu
