// The file commands as functions of their values: a new song, loading and saving a named file,
// discarding the song, and what the windows need to ask before them. They ask nothing and show
// no message besides a load's warning: the windows ask the save question, choose the file and
// decide whether it opens in a window of its own (ui/fileMenu.h), then call these.
#pragma once

#include <string>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

inline constexpr const char* songFileFilter = "*.MID";

// An empty, untitled, unmodified song with no undo history and nothing marked. Refused without
// memory for the undo snapshot.
EditResult newSong(Document& doc);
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
// The first song after start-up when no recovery file was taken (the window offers those first,
// app/songRecovery.h): the file named on the command line, or (also when it cannot be loaded,
// which the error box says) a new untitled song.
void initialLoad(Document& doc, const std::string& commandLineFile);
// Whether discarding the song loses work, so that the save question comes first: it has changes
// and events.
bool needsSaveQuestion(const Document& doc);
// Where Open and Save As start: the open song's folder, else (empty) the folder chosen last.
std::string songStartFolder(const Document& doc);
// Stops playback and empties the song, which the user has saved or given up: unmodified, its
// recovery file gone. false (nothing changed) while the song is held by an open dialog.
bool discardSong(Document& doc);

}  // namespace duzidu
