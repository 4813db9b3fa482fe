// The file commands: New, Open, Save, Save As, the save question asked before a modified song is
// discarded, closing the song, and loading a named file.
#pragma once

#include <string>

#include "document/document.h"
namespace duzidu {

inline constexpr const char* songFileFilter = "*.MID";

// File > New: closeSong, then newSong when the user did not cancel.
void newFile(Document& doc);
// An empty, untitled, unmodified song with no undo history and nothing marked.
void newSong(Document& doc);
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
// Writes the document's song to the path (fileName when none is given), which then names the song; a song
// without events is not written. The file is replaced only once the whole image is on disk; a
// failure shows "Failed to save file." with the reason and leaves the old file, the song's name
// and its modified flag as they were.
bool saveSongTo(Document& doc);
bool saveSongTo(Document& doc, const std::string& path);
// The path with ".mid" added when its file name has no extension (no dot at all).
std::string withSongExtension(const std::string& path);
// Reads the file and makes it the song: named after the path, unmodified, without undo history,
// at its start, nothing marked. A failure shows "Failed to load file." with the reason and leaves
// the song as it was.
bool loadSong(Document& doc, const std::string& path);
// The first work after start-up: a recovery file of unsaved changes when there is one and the
// user takes it, else the file named on the command line, or (also when it cannot be loaded) a
// new untitled song.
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
