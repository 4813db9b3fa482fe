// The file commands: New, Open, Save, Save As, the save question asked before a modified song is
// discarded, closing the song, and loading a named file.
#pragma once

#include <string>

namespace duzidu {

inline constexpr const char* songFileFilter = "*.MID";

// File > New: closeSong, then newSong when the user did not cancel.
void newFile();
// An empty, untitled, unmodified song with no undo history.
void newSong();
// File > Open: the save question, the file dialog, then closeSong and loadSong.
void openFile();
// Opens the file as File > Open does once the file is chosen (a file dropped on the window): the
// save question first; Cancel leaves everything as it was.
void openNamedFile(const std::string& path);
// The three save commands return true when the song was written (then it is no longer modified).
bool saveFile();
bool saveFileAs();
// Writes currentSong to the path (fileName when none is given); a song without events is not
// written. The file is replaced only once the whole image is on disk; a failure shows "Failed to
// save file." and leaves both the old file and the modified flag as they were.
bool saveSongTo();
bool saveSongTo(const std::string& path);
// Loads the file into currentSong (fileName first becomes the path when one is given). A failure
// shows "Failed to load file." and leaves an empty untitled song.
bool loadSong();
bool loadSong(const std::string& path);
// The first work after start-up: the file named on the command line, or a new untitled song.
void initialLoad(const std::string& commandLineFile);
// Asks whether to save a modified song that has events. false when the user cancelled, and also
// when the user asked to save and the song could not be saved (its changes would be lost).
bool querySave();
// Stops playback, asks the save question and empties the song; false when cancelled (or the song
// is held by an open dialog), and then nothing changed.
bool closeSong();

}  // namespace duzidu
