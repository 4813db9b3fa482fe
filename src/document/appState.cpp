/*
 * Keeps the document's cursor, its current tick and current event index, in step with the song's
 * event index and with playback. Cursor moves go through stopForFollow and then finishMove.
 * stopForFollow halts running playback when Follow is on and flags a resume. finishMove tells the
 * views the position changed and restarts playback from the new tick when a resume is pending and
 * the document owns playback. The file also provides the mark-range and track-selection tests.
 */
#include "document/appState.h"

#include "document/songPlayer.h"
#include "platform/viewHooks.h"

namespace duzidu {

bool inMarkedRange(Document& doc, uint32_t tick) {
  // An empty or reversed mark (markFrom >= markThru) counts as no mark, so every tick passes;
  // otherwise the range is half-open: from 100 thru 200 passes ticks 100 to 199, but not 200.
  return doc.markFrom >= doc.markThru || (doc.markFrom <= tick && tick < doc.markThru);
}

int countSelectedTracks(Document& doc) {
  int count = 0;
  for (const TrackEntry& entry : doc.song.tracks)
    if (entry.flags & trackSelected) ++count;
  return count;
}

bool trackPasses(Document& doc, const Event& event, int selectedCount) {
  // With no track selected there is no filter, and every event passes.
  if (selectedCount == 0) return true;
  if (event.track < 0 || static_cast<size_t>(event.track) >= doc.song.tracks.size())
    return false;
  return (doc.song.tracks[static_cast<size_t>(event.track)].flags & trackSelected) != 0;
}

namespace {

// With Follow ticked, a cursor move made by the user makes running playback jump there.
void stopForFollow(Document& doc) {
  Player& player = doc.player();
  // With followJump set, the move is playback's own follow jump, not the user's, so playback keeps
  // running.
  if (player.followJump) return;
  if (songPlaying(doc) && doc.follow) {
    player.stop();
    player.resumePending = true;
  }
}

void finishMove(Document& doc) {
  doc.hooks().documentChanged(changePosition);
  Player& player = doc.player();
  if (ownsPlayback(doc) && player.resumePending)
    player.start(doc.song, doc.currentTick, player.span());
}

}  // namespace

void goToEvent(Document& doc, uint32_t index) {
  stopForFollow(doc);
  const EventIndex& events = doc.song.eventIndex;
  if (events.empty()) {
    index = 0;
    doc.currentTick = 0;
  } else {
    // An index past the end is clamped to the last event.
    if (index >= events.size()) index = static_cast<uint32_t>(events.size() - 1);
    doc.currentTick = events[index]->tick;
  }
  doc.currentEvent = index;
  finishMove(doc);
}

namespace {

// The index of the first event at or after the tick; the last event's beyond the end.
uint32_t firstEventAt(Document& doc, uint32_t tick) {
  Event* found = findEventAtTick(doc.song, tick);
  if (!found) return 0;
  // When the found event lies before the tick, the answer is the next event, or the found one
  // itself if it is the last; otherwise the loop walks back over events on the same tick so the
  // first of them is picked.
  if (found->tick < tick) return found->next() ? found->next()->index : found->index;
  while (found->prev() && found->prev()->tick == tick) found = found->prev();
  return found->index;
}

}  // namespace

void goToTick(Document& doc, uint32_t tick) {
  // Moving to the current tick does nothing: playback is not stopped and the views are not
  // notified.
  if (tick == doc.currentTick) return;
  stopForFollow(doc);
  doc.currentTick = tick;
  doc.currentEvent = firstEventAt(doc, tick);
  finishMove(doc);
}

void realignCurrentEvent(Document& doc) {
  const EventIndex& events = doc.song.eventIndex;
  // The tick is clamped to the last event's tick, so a cursor beyond the song's end comes back to
  // its last event.
  if (!events.empty() && doc.currentTick > events.back()->tick)
    doc.currentTick = events.back()->tick;
  // The current index is kept when it still points at an event on the current tick.
  if (doc.currentEvent < events.size() && events[doc.currentEvent]->tick == doc.currentTick) return;
  doc.currentEvent = firstEventAt(doc, doc.currentTick);
}

void resetPosition(Document& doc) {
  goToEvent(doc, 0);
  doc.currentTrack = 0;
}



}  // namespace duzidu
