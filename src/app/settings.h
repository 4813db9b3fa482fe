// The settings kept in the user profile that are not window placement, the MIDI output's start
// and end, and the order in which the shut-down takes playback down.
#pragma once

#include <string>

#include "document/document.h"
#include "edit/editSettings.h"
#include "playback/player.h"

namespace duzidu {

// Start-up, once the Control Line exists: the external player's settings ("ZQMIDI"), the
// temporary file's path, the edit settings, the document's undo settings, the document's player's
// MidiApi and FirstPort, the document's Follow check box and the metronome (TextEncoding is read
// from the profile where it is used). An absent key keeps its default. Always true.
bool loadSettings(Document& doc, EditSettings& edit);
// Shut-down, while the Control Line still exists: writes the external player's settings, deletes
// the temporary file when one was written, writes the edit settings, the undo settings and
// Follow.
void saveSettings(Document& doc, const EditSettings& edit);

// Start-up: sets up the player's MIDI output over the system's outputs (as its MidiApi
// and FirstPort settings choose) and installs its real engine. rtmidiReady is set only when a
// port was found.
void startMidiOutput(Player& player);
// Shut-down's first steps: stops playback and waits for it, then takes the MIDI output down.
void stopMidiOutput(Player& player);
// Both in turn, so the ports of a restarted MIDI server are found again.
void restartMidiOutput(Player& player);

}  // namespace duzidu
