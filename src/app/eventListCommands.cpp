#include "app/eventListCommands.h"

#include <algorithm>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "edit/eventEdit.h"
#include "document/restructure.h"
#include "model/timing.h"
#include "tracks/trackListCommands.h"

namespace duzidu {

uint32_t currentRow = 0;
uint32_t topRow = 0;
int32_t pageRows = 1;

namespace {

// Without a track filter every event is listed and a row is its index in the song's event
// index: no array at all. With a filter the rows are the listed events' indexes, 4 bytes each.
bool rowsStale = true;
bool filtered = false;
std::vector<uint32_t> filteredRows;
// The index the rows were built on, to notice a song that changed without a word.
const Event* const* builtIndex = nullptr;
size_t builtIndexSize = 0;

// A scroll bar position holds 16 bits; one position stands for this many rows at most.
constexpr uint32_t scrollPositions = 32760;

const EventIndex& index() { return currentSong.eventIndex; }

uint32_t rowCount() {
  return filtered ? uint32_t(filteredRows.size()) : uint32_t(index().size());
}

// The event index of a row below rowCount().
uint32_t rowEvent(uint32_t row) { return filtered ? filteredRows[row] : row; }

void moveToRow(uint32_t row) {
  goToEvent(rowEvent(row));
  // The window follows through eventListFollow; without one the rows still follow.
  syncCurrentRow();
}

}  // namespace

void markEventRowsStale() { rowsStale = true; }

void rebuildEventRows() {
  if (!rowsStale && builtIndex == index().data() && builtIndexSize == index().size()) return;
  rowsStale = false;
  builtIndex = index().data();
  builtIndexSize = index().size();
  filteredRows.clear();
  filteredRows.shrink_to_fit();
  int selected = countSelectedTracks();
  filtered = selected > 0;
  if (filtered) {
    // Counted first, so the rows take exactly 4 bytes per listed event.
    const EventIndex& events = index();
    size_t listed = 0;
    for (const Event* event : events) listed += trackPasses(*event, selected);
    filteredRows.reserve(listed);
    for (uint32_t i = 0; i < events.size(); i++)
      if (trackPasses(*events[i], selected)) filteredRows.push_back(i);
  }
  uint32_t count = rowCount();
  if (currentRow >= count) currentRow = count ? count - 1 : 0;
}

void resetEventList() {
  filteredRows = {};
  filtered = false;
  rowsStale = true;
  builtIndex = nullptr;
  builtIndexSize = 0;
  currentRow = 0;
  topRow = 0;
  pageRows = 1;
}

uint32_t eventRowCount() {
  rebuildEventRows();
  return rowCount();
}

Event* eventAtRow(uint32_t row) {
  rebuildEventRows();
  if (row >= rowCount()) return nullptr;
  uint32_t event = rowEvent(row);
  return event < index().size() ? index()[event] : nullptr;
}

void syncCurrentRow() {
  uint32_t count = eventRowCount();
  if (count == 0) {
    currentRow = 0;
    return;
  }
  if (currentRow < count && rowEvent(currentRow) == currentEvent) return;
  // Rows hold ascending event indexes: the first row at or after currentEvent, or the one
  // before it when that row lies later and is not the first.
  uint32_t row;
  if (filtered)
    row = uint32_t(std::lower_bound(filteredRows.begin(), filteredRows.end(), currentEvent) -
                   filteredRows.begin());
  else
    row = std::min(currentEvent, count);
  if (row == count || (rowEvent(row) > currentEvent && row != 0)) row--;
  currentRow = row;
  currentEvent = rowEvent(row);
}

void scrollToCurrentRow() {
  uint32_t page = pageRows > 0 ? uint32_t(pageRows) : 1;
  if (currentRow < topRow) topRow = currentRow;
  if (currentRow - topRow > page) topRow = currentRow - page;
}

void eventRowUp() {
  if (eventRowCount() && currentRow > 0) moveToRow(currentRow - 1);
}

void eventRowDown() {
  uint32_t count = eventRowCount();
  if (count && currentRow < count - 1) moveToRow(currentRow + 1);
}

void eventPageUp() {
  if (!eventRowCount() || currentRow == 0) return;
  uint32_t page = pageRows > 0 ? uint32_t(pageRows) : 1;
  if (currentRow > page) {
    moveToRow(currentRow - page);
  } else {
    goToEvent(0);
    syncCurrentRow();
  }
}

void eventPageDown() {
  uint32_t count = eventRowCount();
  if (!count || currentRow >= count - 1) return;
  uint32_t page = pageRows > 0 ? uint32_t(pageRows) : 1;
  moveToRow(count - 1 - currentRow > page ? currentRow + page : count - 1);
}

void eventFirst() {
  // The song's first event, listed or not; the list shows its first row.
  goToEvent(0);
  syncCurrentRow();
}

void eventLast() {
  uint32_t count = eventRowCount();
  if (count) moveToRow(count - 1);
}

bool eventSelectRow(uint32_t row) {
  if (row >= eventRowCount()) return false;
  moveToRow(row);
  return true;
}

uint32_t eventScrollScale() { return eventRowCount() / scrollPositions + 1; }

void eventSliderTo(int64_t value) {
  uint32_t count = eventRowCount();
  if (!count || value < 0) return;
  uint64_t row = uint64_t(eventScrollScale()) * uint64_t(value);
  moveToRow(row < count ? uint32_t(row) : count - 1);
}

ScrollBarState eventScrollBar() {
  uint32_t count = eventRowCount();
  uint32_t scale = eventScrollScale();
  uint32_t page = pageRows > 0 ? uint32_t(pageRows) / scale : 0;
  // One position per `scale` rows; the last position still names a row, so the slider at the
  // bottom selects the last rows and an empty list has the single position 0.
  int32_t maximum = count ? int32_t((count - 1) / scale) : 0;
  int32_t value = std::min(int32_t(currentRow / scale), maximum);
  return {maximum, int32_t(std::max<uint32_t>(page, 1)), value};
}

bool eventInsertEnabled() { return !isSongBusy(); }

bool eventEditEnabled() { return !isSongBusy() && eventRowCount() > 0; }

namespace {

// The current row's event, with the rows (and so the current row) brought up to date first.
Event* currentRowEvent() {
  rebuildEventRows();
  return eventAtRow(currentRow);
}

// The track a new event goes to in an empty list: the first selected track, else the current
// one, else 0 when there are no tracks.
int insertionTrack() {
  if (currentSong.trackCount <= 0) return 0;
  for (int t = 0; t < currentSong.trackCount; t++)
    if (currentSong.tracks[size_t(t)].flags & trackSelected) return t;
  return limitCurrentTrack();
}

bool insertPortEvent() {
  int track = insertionTrack();
  uint8_t port = 0;
  Event* event = makeEvent(currentTick, track, statusMeta, metaPort, &port, 1);
  if (!event) {
    releaseSong();
    return false;
  }
  event->index = 0;
  event->timeMs = tickToMs(currentSong, currentTick);
  resetPosition();
  if (!beforeEdit()) {
    freeEvent(event);
    return false;
  }
  if (currentSong.trackCount <= track) ensureTrackCount(currentSong, track + 1);
  insertEventAtTick(currentSong, event);
  afterEdit();
  return true;
}

}  // namespace

bool insertEvent() {
  if (!acquireSong()) return false;
  Event* source = currentRowEvent();
  if (!source) return insertPortEvent();
  Event* copy = copyEvent(source);
  if (!copy) {
    releaseSong();
    return false;
  }
  copy->tick = currentTick;
  copy->timeMs = tickToMs(currentSong, currentTick);
  if (!beforeEdit()) {
    freeEvent(copy);
    return false;
  }
  if (copy->tick == source->tick) {
    linkEventAfter(currentSong, source, copy);
  } else {
    insertEventAtTick(currentSong, copy);
  }
  if (copy->isTimingMeta()) {
    sortEvents(currentSong);
    retimeSong(currentSong);
  }
  afterEdit();
  return true;
}

bool deleteCurrentEvent() {
  Event* event = currentRowEvent();
  if (!event || !acquireSong()) return false;
  if (!beforeEdit()) return false;
  deleteEditedEvent(event);
  afterEdit();
  return true;
}

int openEventDialog() {
  Event* event = currentRowEvent();
  if (!event || !acquireSong()) return 0;
  int result = runEventDialog(event);
  if (isSongBusy()) releaseSong();  // Ok's edit bracket has released it already
  return result;
}

namespace {

// For the message when memory runs out in the command.
const char* eventListCommandName(int commandId) {
  switch (commandId) {
    case cmdEventInsert: return "Insert Event";
    case cmdEventDelete: return "Delete Event";
    case cmdEventEdit: return "the Event dialog";
    default: return "the event list";
  }
}

void runEventListCommand(int commandId) {
  switch (commandId) {
    case cmdEventInsert: insertEvent(); break;
    case cmdEventDelete: deleteCurrentEvent(); break;
    case cmdEventEdit: openEventDialog(); break;
    default: break;
  }
}

}  // namespace

void eventListCommand(int commandId) {
  runGuarded(eventListCommandName(commandId), [commandId] { runEventListCommand(commandId); });
}

}  // namespace duzidu
