// The file commands: New, Open, Save, Save As, the save question asked before a modified song is
// discarded, closing the song, and loading a named file.
#pragma once

#include <string>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

inline constexpr const char* songFileFilter = "*.MID";

// The commands below that take a path or only the document are functions of their values: they
// ask nothing and show no message, and return the reason of a refusal. The menu commands built on
// them ask the save question and choose the file first, and show the refusal's message.

// File > New: closeSong, then newSong when the user did not cancel.
void newFile(Document& doc);
// An empty, untitled, unmodified song with no undo history and nothing marked. Refused without
// memory for the undo snapshot.
EditResult newSong(Document& doc);
// File > Open: the save question, the file dialog (in the song's folder), then loadSong. Where
// the windows can, a modified or named song keeps its window and the file opens in a new one,
// without the question.
void openFile(Document& doc);
// Opens the file as File > Open does once the file is chosen (a file dropped on the window): in
// a new window as File > Open would, else the save question first; Cancel leaves everything as
// it was.
void openNamedFile(Document& doc, const std::string& path);
// The three save commands return true when the song was written (then it is no longer modified).
bool saveFile(Document& doc);
// Save As names the song after the file it wrote; a name typed without an extension gets ".mid".
// Cancelling the dialog or a failed write leaves the name and the modified flag as they were.
bool saveFileAs(Document& doc);
// Writes the document's song to the path, which then names the song; nothing to do for a song
// without events. The file is replaced only once the whole image is on disk; a failure is refused
// with the reason ("song.mid: Permission denied") and leaves the old file, the song's name and its
// modified flag as they were.
EditResult saveSongTo(Document& doc, const std::string& path);
// The path with ".mid" added when its file name has no extension (no dot at all).
std::string withSongExtension(const std::string& path);
// Reads the file and makes it the song: named after the path, unmodified, without undo history,
// at its start, nothing marked; what could not be read is said in a warning. A failure is refused
// with the reason ("song.mid: not a Standard MIDI File (no MThd header)") and leaves the song as
// it was.
EditResult loadSong(Document& doc, const std::string& path);
// A refusal of loadSong or saveSongTo in the error box, under "Failed to load file." or "Failed
// to save file." (`messageId`); true when the result was done.
bool shownResult(Document& doc, int messageId, const EditResult& result);
// The first work after start-up: a recovery file of unsaved changes when there is one and the
// user takes it, else the file named on the command line, or (also when it cannot be loaded,
// which the error box says) a new untitled song.
void initialLoad(Document& doc, const std::string& commandLineFile);
// The save question for a modified song that has events (Yes saves it); the modified flag stays.
// false when the command that asked must not go on: the user cancelled, or wanted the changes
// kept and they could not be saved (the Save As dialog cancelled included).
bool askToSave(Document& doc);
// askToSave, and the song counts as unmodified once the user has answered.
bool querySave(Document& doc);
// Stops playback, asks the save question and empties the song; false when cancelled (or the song
// is held by an open dialog), and then nothing changed.
bool closeSong(Document& doc);

}  // namespace duzidu
