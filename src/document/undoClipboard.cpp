#include "document/undoClipboard.h"

#include <algorithm>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "model/timing.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

EventBuffer* clipboard = nullptr;
EventBuffer* undoStack[undoDepth] = {};
bool undoRestoring = false;

bool copyToClipboard() {
  if (!acquireSong()) return false;
  if (currentSong.eventCount == 0) {
    releaseSong();
    return false;
  }
  int selected = countSelectedTracks();
  // Built before the old clipboard goes, so a failure keeps the last copy.
  EventBuffer* copy =
      createEventBuffer(currentSong.format, currentSong.trackCount, currentSong.division);
  bool complete = copy != nullptr;
  for (const Event* event = currentSong.firstEvent; complete && event; event = event->next) {
    if (trackPasses(*event, selected) && inMarkedRange(event->tick))
      complete = appendEventRecord(copy, *event, event->tick, event->track);
  }
  if (complete) {
    finishEventBuffer(copy);
    freeEventBuffer(clipboard);
    clipboard = copy;
  } else {
    freeEventBuffer(copy);
  }
  releaseSong();
  if (!complete) viewHooks().showError(0, notEnoughMemory("the clipboard"));
  return complete;
}

int32_t undoMemoryMB = defaultUndoMemoryMB;

void loadUndoSettings() {
  int value = defaultUndoMemoryMB;
  readProfileInt(profileAppEditor, undoMemoryKey, value);
  undoMemoryMB = value < 0 ? defaultUndoMemoryMB : value;
}

void saveUndoSettings() { writeProfileInt(profileAppEditor, undoMemoryKey, undoMemoryMB); }

namespace {

// Frees the oldest snapshots until the ones that stay and a new one of `incoming` bytes fit the
// budget, and the slot the push shifts out of the stack. Done before the new snapshot is built,
// so the memory held passes the budget by no more than a newest snapshot that alone exceeds it.
void makeRoomForSnapshot(uint64_t incoming) {
  uint64_t budget = static_cast<uint64_t>(undoMemoryMB < 0 ? defaultUndoMemoryMB : undoMemoryMB)
                    << 20;
  uint64_t total = incoming;
  int keep = 0;
  while (keep < undoDepth - 1 && undoStack[keep] && total + undoStack[keep]->used <= budget)
    total += undoStack[keep++]->used;
  for (int slot = keep; slot < undoDepth; ++slot) {
    freeEventBuffer(undoStack[slot]);
    undoStack[slot] = nullptr;
  }
}

}  // namespace

bool pushUndoSnapshot() {
  if (undoRestoring || currentSong.eventCount == 0) return true;
  uint64_t size = snapshotSize(currentSong);
  makeRoomForSnapshot(size);
  EventBuffer* snapshot = snapshotSong(currentSong, size);
  if (!snapshot) return false;
  freeEventBuffer(undoStack[undoDepth - 1]);
  for (int slot = undoDepth - 1; slot > 0; --slot) undoStack[slot] = undoStack[slot - 1];
  undoStack[0] = snapshot;
  return true;
}

bool undo() {
  if (!undoStack[0]) return false;
  if (!acquireSong()) return false;
  undoRestoring = true;
  if (!beforeEdit()) {  // takes no snapshot while restoring, so it cannot refuse; kept safe
    undoRestoring = false;
    return false;
  }
  if (!restoreNewestSnapshot()) {
    undoRestoring = false;
    abandonEdit();
    viewHooks().showError(0, notEnoughMemory("Undo"));
    return false;
  }
  afterEdit();
  undoRestoring = false;
  return true;
}

bool restoreNewestSnapshot() {
  EventBuffer* snapshot = undoStack[0];
  if (!snapshot) return false;
  // The song's own event blocks take the snapshot back, so an Undo costs about what its edit
  // cost and leaves the song's memory as it was.
  if (!restoreEventList(currentSong, snapshot)) return false;
  currentSong.format = snapshot->format;
  currentSong.division = snapshot->division;
  currentSong.warnings = 0;
  // Selection, mute and port stay with the track numbers both songs have.
  currentSong.trackCount = snapshot->trackCount;
  currentSong.tracks.resize(static_cast<size_t>(snapshot->trackCount));
  // The tracks' ends follow the events in a snapshot as End of Track records, so they come back
  // at the tail of the list.
  for (TrackEntry& track : currentSong.tracks) track.endTick = 0;
  while (currentSong.lastEvent && currentSong.lastEvent->isMeta(metaEndOfTrack)) {
    Event* end = currentSong.lastEvent;
    if (end->track >= 0 && end->track < currentSong.trackCount)
      currentSong.tracks[static_cast<size_t>(end->track)].endTick = end->tick;
    removeEvent(currentSong, end);
  }
  programPlayer().playCursor = nullptr;

  freeEventBuffer(snapshot);
  for (int slot = 0; slot < undoDepth - 1; ++slot) undoStack[slot] = undoStack[slot + 1];
  undoStack[undoDepth - 1] = nullptr;

  sortEvents(currentSong);
  retimeSong(currentSong);
  return true;
}

void clearUndo() {
  for (EventBuffer*& slot : undoStack) {
    freeEventBuffer(slot);
    slot = nullptr;
  }
}

void freeClipboard() {
  freeEventBuffer(clipboard);
  clipboard = nullptr;
}

}  // namespace duzidu
