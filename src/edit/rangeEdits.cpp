#include "edit/rangeEdits.h"

#include <cstdint>
#include <vector>

#include "document/editBracket.h"
#include "document/restructure.h"
#include "model/timing.h"

namespace duzidu {

namespace {

// The range's first tick; the whole song starts at 0.
uint32_t rangeStart(const Range& range) { return range.wholeSong() ? 0 : range.from; }

// The common start: events, lock, bracket. Each edit sorts the list at its end.
EditResult beginRangeEdit(Document& doc) {
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  if (!beforeEdit(doc, EditScope::inOrder())) return EditResult::refused(noSnapshotReason);
  return EditResult::done();
}

// The tracks taking part, by track number, for their ends.
std::vector<bool> tracksTakingPart(const Document& doc, const Range& range) {
  std::vector<bool> taking(doc.song.tracks.size());
  for (size_t t = 0; t < taking.size(); ++t) taking[t] = range.holdsTrack(static_cast<int>(t));
  return taking;
}

void endRangeEdit(Document& doc) {
  sortEvents(doc.song);
  retimeSong(doc.song);
  afterEdit(doc);
}

// Delete and Clear; only Delete closes the gap. With the whole song every event of the
// taking-part tracks goes. Through a filter only the events it passes go, and only those after
// the range move up: the others keep their time, and so do the tracks' ends.
EditResult removeRange(Document& doc, const Range& range, bool closeGap) {
  EditResult begun = beginRangeEdit(doc);
  if (!begun.isDone()) return begun;
  const uint32_t from = rangeStart(range);
  const uint32_t length = rangeLength(doc.song, range);
  const uint32_t to = from + length;
  Event* next = nullptr;
  for (Event* event = doc.song.firstEvent; event; event = next) {
    next = event->next();
    if (!range.holdsTrack(event->track) || !range.passes(*event)) continue;
    if (range.holdsTick(event->tick))
      removeEventKeepingCursor(doc, event);
    else if (closeGap && event->tick >= to)
      event->tick -= length;
  }
  // A track's rest after its last event closes up with the events; an end inside the range
  // comes to its start.
  if (closeGap && !range.filter) {
    std::vector<bool> taking = tracksTakingPart(doc, range);
    shiftTrackEnds(doc.song, from, -int64_t{length}, &taking);
  }
  endRangeEdit(doc);
  return EditResult::done();
}

}  // namespace

uint32_t rangeLength(const Song& song, const Range& range) {
  if (!range.wholeSong()) return range.thru - range.from;
  return song.lastEvent ? song.lastEvent->tick : 0;
}

EditResult deleteRange(Document& doc, const Range& range) { return removeRange(doc, range, true); }

EditResult clearRange(Document& doc, const Range& range) { return removeRange(doc, range, false); }

EditResult slideRange(Document& doc, const Range& range, uint32_t amount) {
  EditResult begun = beginRangeEdit(doc);
  if (!begun.isDone()) return begun;
  const uint32_t from = rangeStart(range);
  for (Event* event = doc.song.firstEvent; event; event = event->next()) {
    if (!range.holdsTrack(event->track) || event->tick < from) continue;
    event->tick = clampTick(uint64_t{event->tick} + amount);
  }
  std::vector<bool> taking = tracksTakingPart(doc, range);
  shiftTrackEnds(doc.song, from, amount, &taking);
  endRangeEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
