// The settings kept in the user profile that are not window placement, the MIDI output's start
// and end, and the order in which the shut-down takes playback down.
#pragma once

#include <string>

#include "document/document.h"
#include "edit/editSettings.h"

namespace duzidu {

// "VEVODUDe"/"TextEncoding": what a loaded or new song's texts are read in, "Automatic" (or
// nothing) for what detection finds. Written when the Header panel makes its choice the default.
extern std::string textEncodingSetting;

// Start-up, once the Control Line exists: the external player's settings ("ZQMIDI"), the
// temporary file's path, the edit settings, the document's undo settings, the player's MidiApi and
// FirstPort, TextEncoding and the Follow check box. An absent key keeps its default. Always true.
bool loadSettings(Document& doc, EditSettings& edit);
// Shut-down, while the Control Line still exists: writes the external player's settings, deletes
// the temporary file when one was written, writes the edit settings, the undo settings and
// Follow.
void saveSettings(Document& doc, const EditSettings& edit);

// Start-up: sets up the program player's MIDI output over the system's outputs (as its MidiApi
// and FirstPort settings choose) and installs its real engine. rtmidiReady is set only when a
// port was found.
void startMidiOutput();
// Shut-down's first steps: stops playback and waits for it, then takes the MIDI output down.
void stopMidiOutput();
// Both in turn, so the ports of a restarted MIDI server are found again.
void restartMidiOutput();

}  // namespace duzidu
