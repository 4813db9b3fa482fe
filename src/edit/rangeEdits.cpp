#include "edit/rangeEdits.h"

#include <cstdint>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "model/timing.h"

namespace duzidu {

namespace {

struct RangeEdit {
  int selected;
  uint32_t from;
  uint32_t to;
};

// The common start: lock, selection count, the range's ends, the bracket. With no range marked
// the ends are the start and the last event of the song.
bool beginRangeEdit(RangeEdit& edit) {
  if (!acquireSong()) return false;
  if (currentSong.eventCount == 0) {
    releaseSong();
    return false;
  }
  edit.selected = countSelectedTracks();
  edit.from = markFrom;
  edit.to = markThru;
  if (markFrom >= markThru) {
    edit.from = 0;
    edit.to = currentSong.lastEvent->tick;
  }
  return beforeEdit();
}

// The tracks taking part, by track number, for their ends.
std::vector<bool> tracksTakingPart(int selected) {
  std::vector<bool> taking(currentSong.tracks.size());
  for (size_t t = 0; t < taking.size(); ++t)
    taking[t] = selected == 0 || (currentSong.tracks[t].flags & trackSelected);
  return taking;
}

void endRangeEdit() {
  sortEvents(currentSong);
  retimeSong(currentSong);
  afterEdit();
}

// Delete and Clear; only Delete closes the gap. Removal follows inMarkedRange, so with no range
// marked every event of the taking-part tracks goes.
bool removeRange(bool closeGap) {
  RangeEdit edit;
  if (!beginRangeEdit(edit)) return false;
  const uint32_t length = edit.to - edit.from;
  Event* next = nullptr;
  for (Event* event = currentSong.firstEvent; event; event = next) {
    next = event->next;
    if (!trackPasses(*event, edit.selected)) continue;
    if (inMarkedRange(event->tick))
      removeEventKeepingCursor(currentSong, event);
    else if (closeGap && event->tick >= edit.to)
      event->tick -= length;
  }
  // A track's rest after its last event closes up with the events; an end inside the range
  // comes to its start.
  if (closeGap) {
    std::vector<bool> taking = tracksTakingPart(edit.selected);
    shiftTrackEnds(currentSong, edit.from, -int64_t{length}, &taking);
  }
  endRangeEdit();
  return true;
}

}  // namespace

bool deleteRange() { return removeRange(true); }

bool clearRange() { return removeRange(false); }

bool slideRange() {
  RangeEdit edit;
  if (!beginRangeEdit(edit)) return false;
  const uint32_t length = edit.to - edit.from;
  for (Event* event = currentSong.firstEvent; event; event = event->next) {
    if (!trackPasses(*event, edit.selected) || event->tick < edit.from) continue;
    event->tick = clampTick(uint64_t{event->tick} + length);
  }
  std::vector<bool> taking = tracksTakingPart(edit.selected);
  shiftTrackEnds(currentSong, edit.from, length, &taking);
  endRangeEdit();
  return true;
}

}  // namespace duzidu
