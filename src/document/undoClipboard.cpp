#include "document/undoClipboard.h"

#include <algorithm>

#include "document/appState.h"
#include "document/editBracket.h"
#include "model/timing.h"
#include "platform/profile.h"
#include "playback/transport.h"

namespace duzidu {

EventBuffer* clipboard = nullptr;
EventBuffer* undoStack[undoDepth] = {};
bool undoRestoring = false;
size_t undoPushes = 0;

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
  ++undoPushes;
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
    return false;
  }
  afterEdit();
  undoRestoring = false;
  return true;
}

bool restoreNewestSnapshot() {
  EventBuffer* snapshot = undoStack[0];
  if (!snapshot) return false;
  Song restored;
  restored.firstChunk = currentSong.firstChunk;
  restored.lastChunk = currentSong.lastChunk;
  restored.format = snapshot->format;
  restored.division = snapshot->division;
  insertTracks(restored, 0, snapshot->trackCount);

  rewindEventBuffer(snapshot);
  while (Event* event = readEventRecord(snapshot)) {
    if (!event->isMeta(metaEndOfTrack)) {
      appendEvent(restored, event);
      continue;
    }
    if (event->track >= 0 && event->track < restored.trackCount)
      restored.tracks[static_cast<size_t>(event->track)].endTick = event->tick;
    freeEvent(event);
  }
  if (snapshot->position < snapshot->used) {
    // Out of memory part way: drop the partial song, keep the chunks, the song and the
    // snapshot as they were.
    restored.firstChunk = restored.lastChunk = nullptr;
    clearSong(restored);
    return false;
  }
  currentSong.firstChunk = currentSong.lastChunk = nullptr;
  freeEventBuffer(snapshot);

  // Selection, mute and port stay with the track numbers both songs have; the ends are the
  // snapshot's.
  size_t common = std::min(restored.tracks.size(), currentSong.tracks.size());
  for (size_t t = 0; t < common; ++t) {
    uint32_t end = restored.tracks[t].endTick;
    restored.tracks[t] = currentSong.tracks[t];
    restored.tracks[t].endTick = end;
  }

  playCursor = nullptr;
  restored.flags = currentSong.flags;  // still held until afterEdit
  moveSong(currentSong, restored);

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
