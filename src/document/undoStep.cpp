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
  while (event && event->tick < tick) event = event->next();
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

// Records in a whole song's step of the song: its events and its track ends.
uint32_t wholeSongRecords(const Song& song) {
  uint32_t records = song.eventCount;
  for (const TrackEntry& track : song.tracks) records += track.endTick != 0;
  return records;
}

std::vector<uint32_t> trackEndsOf(const Song& song) {
  std::vector<uint32_t> ends;
  ends.reserve(song.tracks.size());
  for (const TrackEntry& track : song.tracks) ends.push_back(track.endTick);
  return ends;
}

}  // namespace

UndoStep::UndoStep(UndoStep&& other) noexcept
    : events_(std::exchange(other.events_, nullptr)),
      records_(other.records_),
      scope_(other.scope_),
      trackEnds_(std::move(other.trackEnds_)),
      heldAsList_(std::exchange(other.heldAsList_, false)),
      held_(std::exchange(other.held_, {})),
      format_(other.format_),
      division_(other.division_) {}

UndoStep& UndoStep::operator=(UndoStep&& other) noexcept {
  if (this != &other) {
    freeEventBuffer(events_);
    freeHeldEvents(held_);
    events_ = std::exchange(other.events_, nullptr);
    records_ = other.records_;
    scope_ = other.scope_;
    trackEnds_ = std::move(other.trackEnds_);
    heldAsList_ = std::exchange(other.heldAsList_, false);
    held_ = std::exchange(other.held_, {});
    format_ = other.format_;
    division_ = other.division_;
  }
  return *this;
}

UndoStep::~UndoStep() {
  freeEventBuffer(events_);
  freeHeldEvents(held_);
}

uint64_t UndoStep::bytes() const {
  const uint64_t ends = trackEnds_.size() * sizeof(uint32_t);
  if (heldAsList_) return held_.bytes + ends;
  return events_ ? events_->used + ends : 0;
}

bool UndoStep::compact() {
  if (!heldAsList_) return true;
  EventBuffer* records = snapshotHeldEvents(
      held_, format_, static_cast<int16_t>(trackEnds_.size()), division_, trackEnds_);
  if (!records) return false;
  records_ = eventBufferRecordCount(records);
  freeHeldEvents(held_);
  heldAsList_ = false;
  events_ = records;
  trackEnds_.clear();
  return true;
}

uint64_t UndoStep::sizeOf(const Song& song, const EditScope& scope, bool indexCurrent) {
  if (scope.wholeSong) return snapshotSize(song);
  uint64_t size = sizeof(EventBuffer) + song.tracks.size() * sizeof(uint32_t);
  for (const Event* e = firstAtOrAfter(song, scope.from, indexCurrent); e && e->tick < scope.thru;
       e = e->next())
    size += eventRecordFixedSize + e->length;
  return size;
}

UndoStep UndoStep::capture(const Song& song, const EditScope& scope, bool indexCurrent,
                           uint64_t size) {
  UndoStep step;
  step.scope_ = scope;
  if (scope.wholeSong) {
    step.events_ = snapshotSong(song, size ? size : snapshotSize(song));
    step.records_ = wholeSongRecords(song);
    return step;
  }
  step.trackEnds_.reserve(song.tracks.size());
  for (const TrackEntry& track : song.tracks) step.trackEnds_.push_back(track.endTick);
  EventBuffer* buffer = createEventBuffer(song.format, song.trackCount, song.division);
  if (!buffer) return step;
  for (const Event* e = firstAtOrAfter(song, scope.from, indexCurrent); e && e->tick < scope.thru;
       e = e->next()) {
    if (!appendEventRecord(buffer, *e, e->tick, e->track)) {
      freeEventBuffer(buffer);
      return step;
    }
    ++step.records_;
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
    // no copy, no allocation, one pass. A step of another number of records cannot fit: its
    // swap is not tried (it would run through the whole song and back).
    if (!step.heldAsList_ && step.records_ == wholeSongRecords(song) &&
        swapSnapshot(song, step.events_)) {
      song.warnings = 0;
      song.eventIndex.clear();  // keeps its capacity for the rebuild
      sortEvents(song);
      retimeSong(song);
      return true;
    }
    // Otherwise the song's list is taken off whole and kept by the step: the list the song gets
    // is the one the step held, or made from its records (all before anything changes).
    std::vector<uint32_t> songEnds = trackEndsOf(song);
    HeldEvents given = std::exchange(step.held_, {});
    if (!step.heldAsList_ && !eventsFromRecords(step.events_, given)) return false;
    const EventBuffer header{step.heldAsList_ ? step.format_ : step.events_->format,
                             static_cast<int16_t>(step.heldAsList_ ? step.trackEnds_.size()
                                                                   : step.events_->trackCount),
                             step.heldAsList_ ? step.division_ : step.events_->division,
                             0, 0, 0};
    std::vector<uint32_t> ends = std::exchange(step.trackEnds_, std::move(songEnds));
    step.format_ = song.format;
    step.division_ = song.division;
    step.held_ = takeEvents(song);
    giveEvents(song, given);
    if (step.heldAsList_) {
      takeHeaderAndTracks(song, header, &ends);
    } else {
      // A whole song's records end with its track ends.
      takeHeaderAndTracks(song, header, nullptr);
      takeTrackEndsFromTail(song);
      freeEventBuffer(std::exchange(step.events_, nullptr));
      step.records_ = 0;
      step.heldAsList_ = true;
    }
    sortEvents(song);
    retimeSong(song);
    return true;
  }
  // The range is one run of the list, and nothing outside it changed: the records go in its
  // place and the list stays in order.
  Event* first = firstAtOrAfter(song, scope.from, indexCurrent);
  Event* after = first ? first->prev() : song.lastEvent;
  uint32_t count = 0;
  bool timing = false;
  for (const Event* e = first; e && e->tick < scope.thru; e = e->next(), ++count)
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
  Event* restored = after ? after->next() : song.firstEvent;
  const Event* e = restored;
  for (uint32_t i = 0; i < count; ++i, e = e->next()) timing = timing || e->isTimingMeta();
  if (timing || !mapKept) {
    song.timeMap.valid = false;
    retimeSong(song);
  } else {
    // The tempo map is the same on both sides: only the restored events need their times, and
    // the timing warnings stand as the last timing pass left them.
    song.warnings = warnings & (BadTempoLength | BadTimeSignatureLength);
    for (Event* event = restored; count--; event = event->next())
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
    Event* next = event->next();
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
