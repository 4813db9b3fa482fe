#include "document/undoStep.h"

#include <algorithm>
#include <utility>

#include "model/eventsInPlace.h"
#include "model/timing.h"

namespace duzidu {

EditScope& EditScope::include(uint32_t tickFrom, uint32_t tickThru) {
  if (wholeSong) return *this;
  if (from >= thru) {
    from = tickFrom;
    thru = tickThru;
  } else {
    from = std::min(from, tickFrom);
    thru = std::max(thru, tickThru);
  }
  return *this;
}

namespace {

// The first event at or after `tick`: a search of the index when it is current, else a walk.
Event* firstAtOrAfter(const Song& song, uint32_t tick, bool indexCurrent) {
  if (indexCurrent && song.eventIndex.size() == song.eventCount) {
    auto found = std::lower_bound(song.eventIndex.begin(), song.eventIndex.end(), tick,
                                  [](const Event* e, uint32_t t) { return e->tick < t; });
    return found == song.eventIndex.end() ? nullptr : *found;
  }
  Event* event = song.firstEvent;
  while (event && event->tick < tick) event = event->next;
  return event;
}

bool inScope(const EditScope& scope, uint32_t tick) {
  return tick >= scope.from && tick < scope.thru;
}

// A whole song's track ends come back from the End of Track records at the tail of the list.
void takeTrackEndsFromTail(Song& song) {
  for (TrackEntry& track : song.tracks) track.endTick = 0;
  while (song.lastEvent && song.lastEvent->isMeta(metaEndOfTrack)) {
    Event* end = song.lastEvent;
    if (end->track >= 0 && end->track < song.trackCount)
      song.tracks[static_cast<size_t>(end->track)].endTick = end->tick;
    removeEvent(song, end);
  }
}

// The header values and tracks of a step's side. Selection, mute and port stay with the track
// numbers both sides have.
void takeHeaderAndTracks(Song& song, const EventBuffer& events, const std::vector<uint32_t>* ends) {
  song.format = events.format;
  song.division = events.division;
  song.warnings = 0;
  song.trackCount = ends ? static_cast<int16_t>(ends->size()) : events.trackCount;
  song.tracks.resize(static_cast<size_t>(song.trackCount));
  if (ends)
    for (size_t t = 0; t < ends->size(); ++t) song.tracks[t].endTick = (*ends)[t];
}

}  // namespace

UndoStep::UndoStep(UndoStep&& other) noexcept
    : events_(std::exchange(other.events_, nullptr)),
      scope_(other.scope_),
      trackEnds_(std::move(other.trackEnds_)) {}

UndoStep& UndoStep::operator=(UndoStep&& other) noexcept {
  if (this != &other) {
    freeEventBuffer(events_);
    events_ = std::exchange(other.events_, nullptr);
    scope_ = other.scope_;
    trackEnds_ = std::move(other.trackEnds_);
  }
  return *this;
}

UndoStep::~UndoStep() { freeEventBuffer(events_); }

uint64_t UndoStep::bytes() const {
  return events_ ? events_->used + trackEnds_.size() * sizeof(uint32_t) : 0;
}

uint64_t UndoStep::sizeOf(const Song& song, const EditScope& scope, bool indexCurrent) {
  if (scope.wholeSong) return snapshotSize(song);
  uint64_t size = sizeof(EventBuffer) + song.tracks.size() * sizeof(uint32_t);
  for (const Event* e = firstAtOrAfter(song, scope.from, indexCurrent); e && e->tick < scope.thru;
       e = e->next)
    size += eventRecordFixedSize + e->length;
  return size;
}

UndoStep UndoStep::capture(const Song& song, const EditScope& scope, bool indexCurrent) {
  UndoStep step;
  step.scope_ = scope;
  if (scope.wholeSong) {
    step.events_ = snapshotSong(song, snapshotSize(song));
    return step;
  }
  step.trackEnds_.reserve(song.tracks.size());
  for (const TrackEntry& track : song.tracks) step.trackEnds_.push_back(track.endTick);
  EventBuffer* buffer = createEventBuffer(song.format, song.trackCount, song.division);
  if (!buffer) return step;
  for (const Event* e = firstAtOrAfter(song, scope.from, indexCurrent); e && e->tick < scope.thru;
       e = e->next) {
    if (!appendEventRecord(buffer, *e, e->tick, e->track)) {
      freeEventBuffer(buffer);
      return step;
    }
  }
  finishEventBuffer(buffer);
  step.events_ = buffer;
  return step;
}

namespace {

// The step's header values for the song, the song's for the step.
EventBuffer swapHeader(Song& song, EventBuffer& events) {
  EventBuffer taken = events;
  events.format = song.format;
  events.trackCount = song.trackCount;
  events.division = song.division;
  return taken;
}

}  // namespace

bool swapStep(Song& song, UndoStep& step, bool indexCurrent, ReplacedRun* run) {
  const EditScope scope = step.scope();
  if (run) *run = {};
  if (scope.wholeSong) {
    // Where the edit kept every event's size the records trade places with the events in place:
    // no copy, no allocation, one pass.
    if (swapSnapshot(song, step.events_)) {
      song.warnings = 0;
      song.eventIndex.clear();  // keeps its capacity for the rebuild
      sortEvents(song);
      retimeSong(song);
      return true;
    }
    UndoStep other = UndoStep::capture(song, scope, indexCurrent);
    if (!other.valid()) return false;
    // The song's own event blocks take the records back, so the song's memory stays as it was.
    if (!restoreEventList(song, step.events())) return false;
    takeHeaderAndTracks(song, *step.events(), nullptr);
    takeTrackEndsFromTail(song);
    sortEvents(song);
    retimeSong(song);
    step = std::move(other);
    return true;
  }
  // The range is one run of the list, and nothing outside it changed: the records go in its
  // place and the list stays in order.
  Event* first = firstAtOrAfter(song, scope.from, indexCurrent);
  Event* after = first ? first->prev : song.lastEvent;
  uint32_t count = 0;
  bool timing = false;
  for (const Event* e = first; e && e->tick < scope.thru; e = e->next, ++count)
    timing = timing || e->isTimingMeta();
  const bool mapKept = song.timeMap.valid && song.timeMap.division == song.division;
  const bool keepIndex = indexCurrent && song.eventIndex.size() == song.eventCount;
  const uint32_t position = first ? first->index : song.eventCount;
  const uint32_t replaced = count;
  const uint32_t warnings = song.warnings;
  std::vector<uint32_t> songEnds;
  songEnds.reserve(song.tracks.size());
  for (const TrackEntry& track : song.tracks) songEnds.push_back(track.endTick);
  if (swapEventRecords(first, count, step.events_)) {
    takeHeaderAndTracks(song, swapHeader(song, *step.events_), &step.trackEnds_);
    step.trackEnds_ = std::move(songEnds);
  } else {
    UndoStep other = UndoStep::capture(song, scope, indexCurrent);
    if (!other.valid()) return false;
    if (!replaceEventRun(song, after, count, step.events())) return false;
    takeHeaderAndTracks(song, *step.events(), &step.trackEnds());
    count = eventBufferRecordCount(step.events());
    step = std::move(other);
  }
  const uint32_t restoredCount = count;
  Event* restored = after ? after->next : song.firstEvent;
  const Event* e = restored;
  for (uint32_t i = 0; i < count; ++i, e = e->next) timing = timing || e->isTimingMeta();
  if (timing || !mapKept) {
    song.timeMap.valid = false;
    retimeSong(song);
  } else {
    // The tempo map is the same on both sides: only the restored events need their times, and
    // the timing warnings stand as the last timing pass left them.
    song.warnings = warnings & (BadTempoLength | BadTimeSignatureLength);
    for (Event* event = restored; count--; event = event->next)
      event->timeMs = tickToMs(song, event->tick);
  }
  if (keepIndex) {
    // Only the run changed: what lies before it keeps its places, and what follows it only when
    // the run kept its length.
    reindexStretch(song, position,
                   restoredCount == replaced ? position + restoredCount : song.eventCount);
    if (run) *run = {true, scope.from, scope.thru, position, replaced, restoredCount};
  }
  return true;
}

bool putBackStep(Song& song, const UndoStep& step) {
  const EditScope& scope = step.scope();
  for (Event* event = song.firstEvent; event;) {
    Event* next = event->next;
    if (scope.wholeSong || inScope(scope, event->tick)) removeEvent(song, event);
    event = next;
  }
  song.eventIndex.clear();
  song.timeMap.valid = false;
  EventBuffer* records = step.events_;
  takeHeaderAndTracks(song, *records, scope.wholeSong ? nullptr : &step.trackEnds());
  rewindEventBuffer(records);
  bool complete = true;
  while (complete && !eventBufferAtEnd(records)) {
    Event* event = readEventRecord(records);
    if (event)
      appendEvent(song, event);
    else
      complete = false;
  }
  if (scope.wholeSong) takeTrackEndsFromTail(song);
  // What stayed keeps its order and lies wholly before or after the range: the stable sort puts
  // the records back in their places.
  sortEvents(song);
  retimeSong(song);
  rebuildIndex(song);
  return complete;
}

}  // namespace duzidu
