// The moves of a document's position and the selection tests shared by every range command.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "model/song.h"
#include "model/timing.h"

namespace duzidu {

// true when no range is marked or markFrom <= tick < markThru.
bool inMarkedRange(Document& doc, uint32_t tick);
// Tracks of the song with the selected bit; 0 when none (or no tracks).
int countSelectedTracks(Document& doc);
// true when selectedCount is 0 or the event's track is selected.
bool trackPasses(Document& doc, const Event& event, int selectedCount);

// Makes the event with that index current (clamped to the song), with the Follow rule.
void goToEvent(Document& doc, uint32_t index);
// Makes the first event at or after the tick current (the last one beyond the end).
void goToTick(Document& doc, uint32_t tick);
// After an edit the current event's index may name another event (the events before it went, or
// moved): unless the event there still lies at the position, the first event at or after the
// position becomes current again, so the list and the Control Line show the same event. A
// position beyond the end of a song that got shorter goes back to its last event.
void realignCurrentEvent(Document& doc);
// Event 0 and track 0; after New, a load, and an insertion into an empty list.
void resetPosition(Document& doc);


}  // namespace duzidu
