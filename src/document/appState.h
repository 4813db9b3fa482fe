// The application-wide position, marks, bookmark and current track, the moves of the position
// and the selection tests shared by every range command.
#pragma once

#include <cstdint>

#include "model/song.h"
#include "model/timing.h"

namespace duzidu {

extern uint32_t currentTick;   // the current position, ticks
extern uint32_t currentEvent;  // index of the current event; 0 when the song has none
extern uint32_t markFrom;      // marked range start, inclusive
extern uint32_t markThru;      // marked range end, exclusive; <= markFrom: the whole song
extern MusicalTime bookmark;
extern int32_t currentTrack;   // the track list's current track

// true when no range is marked or markFrom <= tick < markThru.
bool inMarkedRange(uint32_t tick);
// Tracks of currentSong with the selected bit; 0 when none (or no tracks).
int countSelectedTracks();
// true when selectedCount is 0 or the event's track is selected.
bool trackPasses(const Event& event, int selectedCount);

// Makes the event with that index current (clamped to the song), with the Follow rule.
void goToEvent(uint32_t index);
// Makes the first event at or after the tick current (the last one beyond the end).
void goToTick(uint32_t tick);
// After an edit the current event's index may name another event (the events before it went, or
// moved): unless the event there still lies at the position, the first event at or after the
// position becomes current again, so the list and the Control Line show the same event. A
// position beyond the end of a song that got shorter goes back to its last event.
void realignCurrentEvent();
// Event 0 and track 0; after New, a load, and an insertion into an empty list.
void resetPosition();

// The views follow a moved position.
void syncListViews();
// The views follow a changed song.
void refreshListViews();

// Everything back to the program-start state (tests, new sessions).
void resetAppState();

}  // namespace duzidu
