// The Control Line's transport: the Play, Stop and Go to buttons and the 200 ms timer step that
// follows the engines. The panel window calls these and only draws what they set through the
// view hooks.
#pragma once

#include "document/document.h"
namespace duzidu {

// Why Play is greyed when nothing could play the song (no MIDI output and no external player);
// empty when something could.
const char* playUnavailableHint();
// Restarts playback at the current position (also while playing).
void controlLinePlay(Document& doc);
// Stops playback; waits for a playback thread that is still ending.
void controlLineStop();
// Moves the cursor to the play position without stopping playback.
void controlLineGoTo(Document& doc);
// The timer step: moves the cursor along with Follow, shows the play position without it, and
// returns the transport to the stopped state once the engine has finished.
void controlLineTick(Document& doc);

}  // namespace duzidu
