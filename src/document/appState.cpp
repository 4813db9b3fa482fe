#include "document/appState.h"

#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

uint32_t currentTick = 0;
uint32_t currentEvent = 0;
uint32_t markFrom = 0;
uint32_t markThru = 0;
MusicalTime bookmark;
int32_t currentTrack = 0;

bool inMarkedRange(uint32_t tick) {
  return markFrom >= markThru || (markFrom <= tick && tick < markThru);
}

int countSelectedTracks() {
  int count = 0;
  for (const TrackEntry& entry : currentSong.tracks)
    if (entry.flags & trackSelected) ++count;
  return count;
}

bool trackPasses(const Event& event, int selectedCount) {
  if (selectedCount == 0) return true;
  if (event.track < 0 || static_cast<size_t>(event.track) >= currentSong.tracks.size())
    return false;
  return (currentSong.tracks[static_cast<size_t>(event.track)].flags & trackSelected) != 0;
}

namespace {

// With Follow ticked, a cursor move made by the user makes running playback jump there.
void stopForFollow() {
  if (programPlayer().followJump) return;
  if (programPlayer().playing && viewHooks().followChecked()) {
    programPlayer().stop();
    programPlayer().resumePending = true;
  }
}

void finishMove() {
  viewHooks().refreshControlLine();
  syncListViews();
  if (programPlayer().resumePending) programPlayer().start(currentSong, currentTick);
}

}  // namespace

void goToEvent(uint32_t index) {
  stopForFollow();
  const EventIndex& events = currentSong.eventIndex;
  if (events.empty()) {
    index = 0;
    currentTick = 0;
  } else {
    if (index >= events.size()) index = static_cast<uint32_t>(events.size() - 1);
    currentTick = events[index]->tick;
  }
  currentEvent = index;
  finishMove();
}

namespace {

// The index of the first event at or after the tick; the last event's beyond the end.
uint32_t firstEventAt(uint32_t tick) {
  Event* found = findEventAtTick(currentSong, tick);
  if (!found) return 0;
  if (found->tick < tick) return found->next ? found->next->index : found->index;
  while (found->prev && found->prev->tick == tick) found = found->prev;
  return found->index;
}

}  // namespace

void goToTick(uint32_t tick) {
  if (tick == currentTick) return;
  stopForFollow();
  currentTick = tick;
  currentEvent = firstEventAt(tick);
  finishMove();
}

void realignCurrentEvent() {
  const EventIndex& events = currentSong.eventIndex;
  if (!events.empty() && currentTick > events.back()->tick) currentTick = events.back()->tick;
  if (currentEvent < events.size() && events[currentEvent]->tick == currentTick) return;
  currentEvent = firstEventAt(currentTick);
}

void resetPosition() {
  goToEvent(0);
  currentTrack = 0;
}

void syncListViews() {
  viewHooks().eventListFollow();
  viewHooks().refreshTrackList();
}

void refreshListViews() {
  viewHooks().eventListChanged();
  viewHooks().refreshTrackList();
}

void resetAppState() {
  currentTick = 0;
  currentEvent = 0;
  markFrom = 0;
  markThru = 0;
  bookmark = {};
  currentTrack = 0;
}

}  // namespace duzidu
