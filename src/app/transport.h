// Play and stop as a musician uses them: Space toggles from the current position, Shift+Space
// plays the marked range, and with "Loop marked range" on, playback inside the range repeats it.
// The Control Line's Play goes through here too, so every start honours the loop and a changed
// output choice.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "playback/player.h"

namespace duzidu {

// The span a start at `startTick` plays: the marked range looped when the loop is on and the
// range is marked; with `rangeOnly`, the marked range once when it is not looped.
PlaySpan playSpanFor(const Document& doc, const Player& player, bool rangeOnly);
// Starts (or restarts) the document's song at the tick within the span, stopping another song
// that plays. Outputs that went away or whose choice changed are set up again first; nothing
// happens when nothing could play.
void playFrom(Document& doc, uint32_t startTick, PlaySpan span);
// Space: stops while this song plays, else plays it from the current position.
void togglePlay(Document& doc);
// Shift+Space: plays the marked range from its start; nothing when no range is marked.
void playMarkedRange(Document& doc);
// "Loop marked range", stored in the profile at once; effective at the next start.
void setLoopMarkedRange(Player& player, bool on);
// Start-up: LoopMarkedRange and RestrikeNotes from the profile (absent: off).
void loadTransportSettings(Player& player);

}  // namespace duzidu
