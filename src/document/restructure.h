// Whole-event and whole-song changes made inside the edit bracket. Each keeps the play cursor
// on an event of the song and re-times the song when the tempo map may have changed.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "model/song.h"

namespace duzidu {

// The edited copy (unlinked) takes the old event's place: the same place for the same tick,
// else behind every event at its new tick. The old event is freed.
void applyEditedEvent(Document& doc, Event* oldEvent, Event* editedEvent);
// Links the new event after the anchor (at the head for null); the caller sets its times.
void insertEditedEvent(Document& doc, Event* anchor, Event* newEvent);
void deleteEditedEvent(Document& doc, Event* event);
// removeEvent that first moves the play cursor off the event; no re-timing.
void removeEventKeepingCursor(Document& doc, Event* event);
// deleteTracks that first moves the play cursor off the events it removes.
void deleteTracksKeepingCursor(Document& doc, int first, int count);

// Scales every tick, currentTick and the marks to the new division; 0 (or less) is ignored.
void changeDivision(Document& doc, int newDivision);
void setFormat(Document& doc, int format);
void convertToFormat0(Document& doc);
void convertToFormat1(Document& doc);

}  // namespace duzidu
