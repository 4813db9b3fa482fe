// The event list without its window: which events it lists, its current and top rows, the moves
// of its cursor, its scroll bar, its menu states and its commands Insert, Edit and Delete.
#pragma once

#include <cstdint>

#include "model/song.h"

namespace duzidu {

inline constexpr int cmdEventDelete = 324;
inline constexpr int cmdEventInsert = 325;
inline constexpr int cmdEventEdit = 326;

// The row shown highlighted (the row of currentEvent) and the first row drawn.
extern uint32_t currentRow;
extern uint32_t topRow;
// Rows per page as the last paint found them (1 before any paint).
extern int32_t pageRows;

// The song or the track selection changed: the rows are rebuilt before they are next read.
void markEventRowsStale();
// Rebuilds the rows when they are stale; the readers below call it themselves.
void rebuildEventRows();
// Drops the rows; the next read rebuilds them.
void resetEventList();

uint32_t eventRowCount();
// The event of a row; null beyond the last row.
Event* eventAtRow(uint32_t row);

// Makes the row of currentEvent current: the last row whose event is not after it, or row 0.
// currentEvent then names that row's event.
void syncCurrentRow();
// Brings the current row into the page that starts at topRow.
void scrollToCurrentRow();

// Moves of the cursor; each ends in goToEvent.
void eventRowUp();
void eventRowDown();
void eventPageUp();
void eventPageDown();
void eventFirst();
void eventLast();
// A row hit by the pointer becomes current; false when there is no such row.
bool eventSelectRow(uint32_t row);
// The scroll bar's slider at value v (counted from 0): row scrollScale * v, at most the last.
void eventSliderTo(int64_t value);

// Rows per scroll bar step, so that any list fits 16 bits: at least 1.
uint32_t eventScrollScale();
// The scroll bar's range 0 ... maximum, its page step and its value.
struct ScrollBarState {
  int32_t maximum;
  int32_t pageStep;
  int32_t value;
};
ScrollBarState eventScrollBar();

// Menu states: Insert when the song is free; Edit and Delete also need a row.
bool eventInsertEnabled();
bool eventEditEnabled();

// Insert (325): a copy of the current row's event at the current position, or a MIDI Port event
// when the list is empty. true when the song changed.
bool insertEvent();
// Delete (324) of the current row's event. true when the song changed.
bool deleteCurrentEvent();
// Edit (326): the Event dialog on the current row's event with the song held. 1 when Ok changed
// the song, else 0.
int openEventDialog();
// Runs a command of the event list's menu; other ids do nothing.
void eventListCommand(int commandId);

}  // namespace duzidu
