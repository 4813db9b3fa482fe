/*
 * Keeps the event list's rows as a cache over the song's event index: unfiltered, row n is event
 * n; with a selected track or a narrowing filter, filteredRows holds the ascending indexes of the
 * listed events. Each reader rebuilds the cache through rebuildEventRows when it is stale or the
 * index storage changed. Cursor moves go through goToEvent and then syncCurrentRow, so the
 * document's currentEvent leads and the row follows it. Insert and Delete change the song between
 * beforeEdit and afterEdit, and eventListCommand runs them under runGuarded.
 */
#include "app/eventListCommands.h"

#include <algorithm>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "edit/tempoChange.h"
#include "document/restructure.h"
#include "model/timing.h"
#include "tracks/trackListCommands.h"

namespace duzidu {

namespace {

// A scroll bar position holds 16 bits; one position stands for this many rows at most.
constexpr uint32_t scrollPositions = 32760;

const EventIndex& index(Document& doc) { return doc.song.eventIndex; }

// Reads the rows as they stand, without rebuilding; public callers go through eventRowCount first.
uint32_t rowCount(Document& doc) {
  return doc.eventRows.filtered ? uint32_t(doc.eventRows.filteredRows.size())
                                : uint32_t(index(doc).size());
}

// The event index of a row below rowCount(doc).
uint32_t rowEvent(Document& doc, uint32_t row) {
  return doc.eventRows.filtered ? doc.eventRows.filteredRows[row] : row;
}

void moveToRow(Document& doc, uint32_t row) {
  goToEvent(doc, rowEvent(doc, row));
  // The current row is the document's: it follows here, with a window or without.
  syncCurrentRow(doc);
}

}  // namespace

void markEventRowsStale(Document& doc) { doc.eventRows.stale = true; }

bool eventListed(Document& doc, const Event& event, int selectedCount) {
  return trackPasses(doc, event, selectedCount) &&
         (!doc.eventFilter.narrows() || doc.eventFilter.passes(event));
}

// Skipped only when not stale and the index's buffer pointer and size match the last build, so a
// reallocated or resized index rebuilds even without markEventRowsStale.
void rebuildEventRows(Document& doc) {
  if (!doc.eventRows.stale && doc.eventRows.builtIndex == index(doc).data() &&
      doc.eventRows.builtIndexSize == index(doc).size())
    return;
  doc.eventRows.stale = false;
  doc.eventRows.builtIndex = index(doc).data();
  doc.eventRows.builtIndexSize = index(doc).size();
  doc.eventRows.filteredRows.clear();
  // Releases the old capacity, so a list that was long before filtering does not keep its memory.
  doc.eventRows.filteredRows.shrink_to_fit();
  int selected = countSelectedTracks(doc);
  // With no selected track and no narrowing filter every event is listed, and no row table is
  // kept.
  doc.eventRows.filtered = selected > 0 || doc.eventFilter.narrows();
  if (doc.eventRows.filtered) {
    // Counted first, so the rows take exactly 4 bytes per listed event.
    const EventIndex& events = index(doc);
    size_t listed = 0;
    // Each bool adds 0 or 1, counting the listed events.
    for (const Event* event : events) listed += eventListed(doc, *event, selected);
    doc.eventRows.filteredRows.reserve(listed);
    for (uint32_t i = 0; i < events.size(); i++)
      if (eventListed(doc, *events[i], selected)) doc.eventRows.filteredRows.push_back(i);
  }
  uint32_t count = rowCount(doc);
  // The current row is clamped into the new rows: 10 rows with currentRow 12 gives 9, and no rows
  // gives 0.
  if (doc.currentRow >= count) doc.currentRow = count ? count - 1 : 0;
}

void resetEventList(Document& doc) {
  doc.eventRows.filteredRows = {};
  doc.eventRows.filtered = false;
  doc.eventRows.stale = true;
  doc.eventRows.builtIndex = nullptr;
  doc.eventRows.builtIndexSize = 0;
  doc.currentRow = 0;
  doc.topRow = 0;
  doc.pageRows = 1;
}

uint32_t eventRowCount(Document& doc) {
  rebuildEventRows(doc);
  return rowCount(doc);
}

Event* eventAtRow(Document& doc, uint32_t row) {
  rebuildEventRows(doc);
  if (row >= rowCount(doc)) return nullptr;
  uint32_t event = rowEvent(doc, row);
  return event < index(doc).size() ? index(doc)[event] : nullptr;
}

void syncCurrentRow(Document& doc) {
  uint32_t count = eventRowCount(doc);
  if (count == 0) {
    doc.currentRow = 0;
    return;
  }
  // Already in step: the current row shows currentEvent, so nothing moves.
  if (doc.currentRow < count && rowEvent(doc, doc.currentRow) == doc.currentEvent) return;
  // Rows hold ascending event indexes: the first row at or after currentEvent, or the one
  // before it when that row lies later and is not the first.
  uint32_t row;
  if (doc.eventRows.filtered)
    row = uint32_t(std::lower_bound(doc.eventRows.filteredRows.begin(),
                                    doc.eventRows.filteredRows.end(), doc.currentEvent) -
                   doc.eventRows.filteredRows.begin());
  else
    row = std::min(doc.currentEvent, count);
  // With filteredRows {2, 5, 9}: currentEvent 6 finds row 2 (event 9), which is later, so row 1
  // (event 5); currentEvent 10 finds row 3 == count, so row 2; currentEvent 1 finds row 0 (event
  // 2), kept as the first row.
  if (row == count || (rowEvent(doc, row) > doc.currentEvent && row != 0)) row--;
  doc.currentRow = row;
  // currentEvent snaps to the row's event, so an event the list does not show is replaced by a
  // listed one.
  doc.currentEvent = rowEvent(doc, row);
}

void scrollToCurrentRow(Document& doc) {
  uint32_t page = doc.pageRows > 0 ? uint32_t(doc.pageRows) : 1;
  // After this step currentRow is at least topRow, so the subtraction below cannot wrap: page 20,
  // topRow 0, currentRow 25 gives topRow 5.
  if (doc.currentRow < doc.topRow) doc.topRow = doc.currentRow;
  if (doc.currentRow - doc.topRow > page) doc.topRow = doc.currentRow - page;
}

void eventRowUp(Document& doc) {
  if (eventRowCount(doc) && doc.currentRow > 0) moveToRow(doc, doc.currentRow - 1);
}

void eventRowDown(Document& doc) {
  uint32_t count = eventRowCount(doc);
  if (count && doc.currentRow < count - 1) moveToRow(doc, doc.currentRow + 1);
}

void eventPageUp(Document& doc) {
  if (!eventRowCount(doc) || doc.currentRow == 0) return;
  uint32_t page = doc.pageRows > 0 ? uint32_t(doc.pageRows) : 1;
  // Page 10 from row 15 moves to row 5; from row 10 or less it goes to the song's first event,
  // which syncs to row 0.
  if (doc.currentRow > page) {
    moveToRow(doc, doc.currentRow - page);
  } else {
    goToEvent(doc, 0);
    syncCurrentRow(doc);
  }
}

void eventPageDown(Document& doc) {
  uint32_t count = eventRowCount(doc);
  if (!count || doc.currentRow >= count - 1) return;
  uint32_t page = doc.pageRows > 0 ? uint32_t(doc.pageRows) : 1;
  // The distance to the last row is computed first, so nothing overflows: 100 rows, row 95, page
  // 10 gives distance 4, so row 99.
  moveToRow(doc, count - 1 - doc.currentRow > page ? doc.currentRow + page : count - 1);
}

void eventFirst(Document& doc) {
  // The song's first event, listed or not; the list shows its first row.
  goToEvent(doc, 0);
  syncCurrentRow(doc);
}

void eventLast(Document& doc) {
  uint32_t count = eventRowCount(doc);
  if (count) moveToRow(doc, count - 1);
}

bool eventSelectRow(Document& doc, uint32_t row) {
  if (row >= eventRowCount(doc)) return false;
  moveToRow(doc, row);
  return true;
}

// Up to 32759 rows the scale is 1; 70000 rows give 70000 / 32760 + 1 = 3 rows per position.
uint32_t eventScrollScale(Document& doc) { return eventRowCount(doc) / scrollPositions + 1; }

void eventSliderTo(Document& doc, int64_t value) {
  uint32_t count = eventRowCount(doc);
  if (!count || value < 0) return;
  // The product is taken in 64 bits, so a large slider value cannot wrap; a row past the end
  // becomes the last row.
  uint64_t row = uint64_t(eventScrollScale(doc)) * uint64_t(value);
  moveToRow(doc, row < count ? uint32_t(row) : count - 1);
}

ScrollBarState eventScrollBar(Document& doc) {
  uint32_t count = eventRowCount(doc);
  uint32_t scale = eventScrollScale(doc);
  // Page rows are given in positions: 40 rows shown at scale 3 make a page step of 13, raised to 1
  // when the division gives 0.
  uint32_t page = doc.pageRows > 0 ? uint32_t(doc.pageRows) / scale : 0;
  // One position per `scale` rows; the last position still names a row, so the slider at the
  // bottom selects the last rows and an empty list has the single position 0.
  int32_t maximum = count ? int32_t((count - 1) / scale) : 0;
  int32_t value = std::min(int32_t(doc.currentRow / scale), maximum);
  return {maximum, int32_t(std::max<uint32_t>(page, 1)), value};
}

bool eventInsertEnabled(Document& doc) { return !isSongBusy(doc); }

bool eventEditEnabled(Document& doc) { return !isSongBusy(doc) && eventRowCount(doc) > 0; }

Event* currentRowEvent(Document& doc) {
  rebuildEventRows(doc);
  return eventAtRow(doc, doc.currentRow);
}

namespace {

// The track a new event goes to in an empty list: the first selected track, else the current
// one, else 0 when there are no tracks.
int insertionTrack(Document& doc) {
  // The first selected track wins, then the current track as limitCurrentTrack gives it.
  if (doc.song.trackCount <= 0) return 0;
  for (int t = 0; t < doc.song.trackCount; t++)
    if (doc.song.tracks[size_t(t)].flags & trackSelected) return t;
  return limitCurrentTrack(doc);
}

bool insertPortEvent(Document& doc) {
  int track = insertionTrack(doc);
  uint8_t port = 0;
  // A MIDI Port meta event with the single data byte 0, on the insertion track at the current
  // tick.
  Event* event = makeEvent(doc.currentTick, track, statusMeta, metaPort, &port, 1);
  if (!event) {
    // Called after insertEvent's acquireSong succeeded, so a failed allocation hands the song
    // back.
    releaseSong(doc);
    return false;
  }
  event->index = 0;
  event->timeMs = tickToMs(doc.song, doc.currentTick);
  resetPosition(doc);
  if (!beforeEdit(doc)) {
    freeEvent(event);
    return false;
  }
  // An empty song may have no track yet; the track count is raised to hold the insertion track.
  if (doc.song.trackCount <= track) ensureTrackCount(doc.song, track + 1);
  insertEventAtTick(doc.song, event);
  afterEdit(doc);
  return true;
}

}  // namespace

std::optional<uint32_t> tempoQuestionTick(Document& doc, int commandId) {
  if (isSongBusy(doc)) return std::nullopt;
  const Event* event = currentRowEvent(doc);
  if (!event) return std::nullopt;
  // Insert copies the event to the current position: a tempo there changes the times after it.
  const bool insert = commandId == cmdEventInsert;
  if (!insert && commandId != cmdEventDelete) return std::nullopt;
  const uint32_t tick = insert ? doc.currentTick : event->tick;
  // The tempo is compared one tick after the current position for Insert and at the event's tick
  // for Delete; nothing is asked unless eventsFollow reports events after the tick.
  if (!tempoDiffersAt(doc.song, currentTimeMap(doc.song), *event, insert ? tick + 1 : tick) ||
      !eventsFollow(doc.song, tick))
    return std::nullopt;
  return tick;
}

bool insertEvent(Document& doc, TempoKeep keep) {
  if (!acquireSong(doc)) return false;
  Event* source = currentRowEvent(doc);
  if (!source) return insertPortEvent(doc);
  // The time map is taken before the copy goes in, since keepClockTime restores later events
  // against the timing as it was.
  const TimeMap before = keep == TempoKeep::ClockTime ? currentTimeMap(doc.song) : TimeMap{};
  Event* copy = copyEvent(source);
  if (!copy) {
    releaseSong(doc);
    return false;
  }
  copy->tick = doc.currentTick;
  copy->timeMs = tickToMs(doc.song, doc.currentTick);
  if (!beforeEdit(doc)) {
    freeEvent(copy);
    return false;
  }
  // At the source's own tick the copy is linked right after its original; elsewhere
  // insertEventAtTick places it by tick.
  if (copy->tick == source->tick) {
    linkEventAfter(doc.song, source, copy);
  } else {
    insertEventAtTick(doc.song, copy);
  }
  // A tempo or other timing meta changes later times, so events are sorted and every time is
  // recomputed.
  if (copy->isTimingMeta()) {
    sortEvents(doc.song);
    retimeSong(doc.song);
  }
  if (keep == TempoKeep::ClockTime) keepClockTime(doc.song, before);
  afterEdit(doc);
  return true;
}

bool deleteCurrentEvent(Document& doc, TempoKeep keep) {
  Event* event = currentRowEvent(doc);
  if (!event || isSongBusy(doc)) return false;
  // A delete that changes the tempo in force is handed to deleteTempo with `keep`, and its isDone
  // is returned.
  if (tempoDiffersAt(doc.song, currentTimeMap(doc.song), *event, event->tick))
    return deleteTempo(doc, event, keep).isDone();
  if (!acquireSong(doc)) return false;
  if (!beforeEdit(doc)) return false;
  deleteEditedEvent(doc, event);
  afterEdit(doc);
  return true;
}

namespace {

// For the message when memory runs out in the command.
const char* eventListCommandName(int commandId) {
  // Unknown ids get the generic name, matching runEventListCommand, which ignores them.
  switch (commandId) {
    case cmdEventInsert: return "Insert Event";
    case cmdEventDelete: return "Delete Event";
    default: return "the event list";
  }
}

void runEventListCommand(Document& doc, int commandId, TempoKeep keep) {
  switch (commandId) {
    case cmdEventInsert: insertEvent(doc, keep); break;
    case cmdEventDelete: deleteCurrentEvent(doc, keep); break;
    default: break;
  }
}

}  // namespace

void eventListCommand(Document& doc, int commandId, TempoKeep keep) {
  // runGuarded receives the command's name for its out-of-memory message.
  runGuarded(doc, eventListCommandName(commandId),
             [&doc, commandId, keep] { runEventListCommand(doc, commandId, keep); });
}

}  // namespace duzidu
