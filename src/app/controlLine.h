// The Control Line's transport: the Play, Stop and Go to buttons and the 200 ms timer step that
// follows the engines. The panel window calls these and then reads the transport's state
// (transportEnabled, playPositionText) to draw it.
#pragma once

#include <string>

#include "document/document.h"
namespace duzidu {

// Why Play is greyed when nothing could play the song (no MIDI output and no external player);
// empty when something could.
const char* playUnavailableHint(const Document& doc);
// Restarts playback at the current position (also while playing); another document's song that
// plays stops first.
void controlLinePlay(Document& doc);
// Stops this document's playback; waits for a playback thread that is still ending.
void controlLineStop(Document& doc);
// Moves the cursor to the play position without stopping playback.
void controlLineGoTo(Document& doc);
// The timer step: moves the cursor along with Follow and returns the transport to the stopped
// state once the engine has finished. Does nothing while another document's song plays.
void controlLineTick(Document& doc);
// The play position the Control Line shows while the song plays without Follow; empty otherwise.
std::string playPositionText(const Document& doc);

}  // namespace duzidu
