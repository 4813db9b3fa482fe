// The event list without its window: which events it lists, its current and top rows, the moves
// of its cursor, its scroll bar, its menu states and its commands Insert, Edit and Delete.
#pragma once

#include <cstdint>
#include <optional>

#include "document/document.h"
#include "edit/tempoChange.h"
#include "model/song.h"

namespace duzidu {

inline constexpr int cmdEventDelete = 324;
inline constexpr int cmdEventInsert = 325;
inline constexpr int cmdEventEdit = 326;

// The song or the track selection changed: the rows are rebuilt before they are next read.
void markEventRowsStale(Document& doc);
// Rebuilds the rows when they are stale; the readers below call it themselves.
void rebuildEventRows(Document& doc);
// Drops the rows; the next read rebuilds them.
void resetEventList(Document& doc);

// Whether the list shows the event: its track is selected (or none is) and the filter passes it.
// `selectedCount` is countSelectedTracks(doc).
bool eventListed(Document& doc, const Event& event, int selectedCount);

uint32_t eventRowCount(Document& doc);
// The event of a row; null beyond the last row.
Event* eventAtRow(Document& doc, uint32_t row);

// Makes the row of currentEvent current: the last row whose event is not after it, or row 0.
// currentEvent then names that row's event.
void syncCurrentRow(Document& doc);
// Brings the current row into the page that starts at topRow.
void scrollToCurrentRow(Document& doc);

// Moves of the cursor; each ends in goToEvent.
void eventRowUp(Document& doc);
void eventRowDown(Document& doc);
void eventPageUp(Document& doc);
void eventPageDown(Document& doc);
void eventFirst(Document& doc);
void eventLast(Document& doc);
// A row hit by the pointer becomes current; false when there is no such row.
bool eventSelectRow(Document& doc, uint32_t row);
// The scroll bar's slider at value v (counted from 0): row scrollScale * v, at most the last.
void eventSliderTo(Document& doc, int64_t value);

// Rows per scroll bar step, so that any list fits 16 bits: at least 1.
uint32_t eventScrollScale(Document& doc);
// The scroll bar's range 0 ... maximum, its page step and its value.
struct ScrollBarState {
  int32_t maximum;
  int32_t pageStep;
  int32_t value;
};
ScrollBarState eventScrollBar(Document& doc);

// Menu states: Insert when the song is free; Edit and Delete also need a row.
bool eventInsertEnabled(Document& doc);
bool eventEditEnabled(Document& doc);

// Where Insert or Delete (by id) would change the tempo in force and events follow: the tick
// after which they keep their bar and beat or their time, for the window to ask the tempo
// question (edit/tempoChange.h) before it runs the command with the answer. nullopt when there is
// nothing to ask.
std::optional<uint32_t> tempoQuestionTick(Document& doc, int commandId);
// Insert (325): a copy of the current row's event at the current position, or a MIDI Port event
// when the list is empty; `keep` says what the later events keep when the copy is a tempo
// change. true when the song changed.
bool insertEvent(Document& doc, TempoKeep keep = TempoKeep::BarAndBeat);
// Delete (324) of the current row's event, a tempo change's later events keeping what `keep`
// says. true when the song changed.
bool deleteCurrentEvent(Document& doc, TempoKeep keep = TempoKeep::BarAndBeat);
// The current row's event, with the rows (and so the current row) brought up to date first; null
// when the list is empty. Edit (326) runs the Event dialog on it, from the window.
Event* currentRowEvent(Document& doc);
// Runs Insert or Delete of the event list's menu; other ids do nothing.
void eventListCommand(Document& doc, int commandId, TempoKeep keep = TempoKeep::BarAndBeat);

}  // namespace duzidu
