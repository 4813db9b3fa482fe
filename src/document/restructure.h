// Whole-event and whole-song changes made inside the edit bracket. Each keeps the play cursor
// on an event of the song and re-times the song when the tempo map may have changed.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu {

// The edited copy (unlinked) takes the old event's place: the same place for the same tick,
// else behind every event at its new tick. The old event is freed.
void applyEditedEvent(Event* oldEvent, Event* editedEvent);
// Links the new event after the anchor (at the head for null); the caller sets its times.
void insertEditedEvent(Event* anchor, Event* newEvent);
void deleteEditedEvent(Event* event);
// removeEvent that first moves the play cursor off the event; no re-timing.
void removeEventKeepingCursor(Song& song, Event* event);
// deleteTracks that first moves the play cursor off the events it removes.
void deleteTracksKeepingCursor(Song& song, int first, int count);

// Scales every tick, currentTick and the marks to the new division; 0 (or less) is ignored.
void changeDivision(int newDivision);
void setFormat(int format);
void convertToFormat0();
void convertToFormat1();

}  // namespace duzidu
