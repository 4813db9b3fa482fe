#include "edit/rangeEdits.h"

#include <cstdint>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/restructure.h"
#include "model/timing.h"

namespace duzidu {

namespace {

struct RangeEdit {
  int selected;
  uint32_t from;
  uint32_t to;
  Range shown;  // only its filter counts here: the event list's, while edits touch what it shows
};

// The common start: lock, selection count, the range's ends, the bracket. With no range marked
// the ends are the start and the last event of the song.
bool beginRangeEdit(Document& doc, RangeEdit& edit) {
  if (!acquireSong(doc)) return false;
  if (doc.song.eventCount == 0) {
    releaseSong(doc);
    return false;
  }
  edit.selected = countSelectedTracks(doc);
  edit.shown.filter = markedRange(doc).filter;
  edit.from = doc.markFrom;
  edit.to = doc.markThru;
  if (doc.markFrom >= doc.markThru) {
    edit.from = 0;
    edit.to = doc.song.lastEvent->tick;
  }
  return beforeEdit(doc);
}

// The tracks taking part, by track number, for their ends.
std::vector<bool> tracksTakingPart(Document& doc, int selected) {
  std::vector<bool> taking(doc.song.tracks.size());
  for (size_t t = 0; t < taking.size(); ++t)
    taking[t] = selected == 0 || (doc.song.tracks[t].flags & trackSelected);
  return taking;
}

void endRangeEdit(Document& doc) {
  sortEvents(doc.song);
  retimeSong(doc.song);
  afterEdit(doc);
}

// Delete and Clear; only Delete closes the gap. Removal follows inMarkedRange, so with no range
// marked every event of the taking-part tracks goes. Through a filter only the events it passes
// go, and only those after the range move up: the others keep their time, and so do the tracks'
// ends.
bool removeRange(Document& doc, bool closeGap) {
  RangeEdit edit;
  if (!beginRangeEdit(doc, edit)) return false;
  const uint32_t length = edit.to - edit.from;
  Event* next = nullptr;
  for (Event* event = doc.song.firstEvent; event; event = next) {
    next = event->next;
    if (!trackPasses(doc, *event, edit.selected) || !edit.shown.passes(*event)) continue;
    if (inMarkedRange(doc, event->tick))
      removeEventKeepingCursor(doc.song, event);
    else if (closeGap && event->tick >= edit.to)
      event->tick -= length;
  }
  // A track's rest after its last event closes up with the events; an end inside the range
  // comes to its start.
  if (closeGap && !edit.shown.filter) {
    std::vector<bool> taking = tracksTakingPart(doc, edit.selected);
    shiftTrackEnds(doc.song, edit.from, -int64_t{length}, &taking);
  }
  endRangeEdit(doc);
  return true;
}

}  // namespace

bool deleteRange(Document& doc) { return removeRange(doc, true); }

bool clearRange(Document& doc) { return removeRange(doc, false); }

bool slideRange(Document& doc) {
  RangeEdit edit;
  if (!beginRangeEdit(doc, edit)) return false;
  const uint32_t length = edit.to - edit.from;
  for (Event* event = doc.song.firstEvent; event; event = event->next) {
    if (!trackPasses(doc, *event, edit.selected) || event->tick < edit.from) continue;
    event->tick = clampTick(uint64_t{event->tick} + length);
  }
  std::vector<bool> taking = tracksTakingPart(doc, edit.selected);
  shiftTrackEnds(doc.song, edit.from, length, &taking);
  endRangeEdit(doc);
  return true;
}

}  // namespace duzidu
