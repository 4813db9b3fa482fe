#include "document/undoClipboard.h"

#include <algorithm>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/memoryGuard.h"
#include "document/songPlayer.h"
#include "model/timing.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"

namespace duzidu {

EventBuffer*& clipboard() {
  static EventBuffer* last = nullptr;
  return last;
}

bool copyToClipboard(Document& doc) {
  if (!acquireSong(doc)) return false;
  if (doc.song.eventCount == 0) {
    releaseSong(doc);
    return false;
  }
  int selected = countSelectedTracks(doc);
  const Range shown = markedRange(doc);
  // Built before the old clipboard goes, so a failure keeps the last copy.
  EventBuffer* copy =
      createEventBuffer(doc.song.format, doc.song.trackCount, doc.song.division);
  bool complete = copy != nullptr;
  for (const Event* event = doc.song.firstEvent; complete && event; event = event->next) {
    if (trackPasses(doc, *event, selected) && inMarkedRange(doc, event->tick) &&
        shown.passes(*event))
      complete = appendEventRecord(copy, *event, event->tick, event->track);
  }
  if (complete) {
    finishEventBuffer(copy);
    freeEventBuffer(clipboard());
    clipboard() = copy;
  } else {
    freeEventBuffer(copy);
  }
  releaseSong(doc);
  if (!complete) doc.hooks().showError(0, notEnoughMemory("the clipboard"));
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
void makeRoomForSnapshot(Document& doc, uint64_t incoming) {
  uint64_t budget = static_cast<uint64_t>(undoMemoryMB < 0 ? defaultUndoMemoryMB : undoMemoryMB)
                    << 20;
  uint64_t total = incoming;
  int keep = 0;
  while (keep < undoDepth - 1 && doc.undoStack[keep] && total + doc.undoStack[keep]->used <= budget)
    total += doc.undoStack[keep++]->used;
  for (int slot = keep; slot < undoDepth; ++slot) {
    freeEventBuffer(doc.undoStack[slot]);
    doc.undoStack[slot] = nullptr;
  }
}

}  // namespace

bool pushUndoSnapshot(Document& doc) {
  if (doc.undoRestoring || doc.song.eventCount == 0) return true;
  uint64_t size = snapshotSize(doc.song);
  makeRoomForSnapshot(doc, size);
  EventBuffer* snapshot = snapshotSong(doc.song, size);
  if (!snapshot) return false;
  freeEventBuffer(doc.undoStack[undoDepth - 1]);
  for (int slot = undoDepth - 1; slot > 0; --slot) doc.undoStack[slot] = doc.undoStack[slot - 1];
  doc.undoStack[0] = snapshot;
  return true;
}

bool undo(Document& doc) {
  if (!doc.undoStack[0]) return false;
  if (!acquireSong(doc)) return false;
  doc.undoRestoring = true;
  if (!beforeEdit(doc)) {  // takes no snapshot while restoring, so it cannot refuse; kept safe
    doc.undoRestoring = false;
    return false;
  }
  if (!restoreNewestSnapshot(doc)) {
    doc.undoRestoring = false;
    abandonEdit(doc);
    doc.hooks().showError(0, notEnoughMemory("Undo"));
    return false;
  }
  afterEdit(doc);
  doc.undoRestoring = false;
  return true;
}

bool restoreNewestSnapshot(Document& doc) {
  EventBuffer* snapshot = doc.undoStack[0];
  if (!snapshot) return false;
  // The song's own event blocks take the snapshot back, so an Undo costs about what its edit
  // cost and leaves the song's memory as it was.
  if (!restoreEventList(doc.song, snapshot)) return false;
  doc.song.format = snapshot->format;
  doc.song.division = snapshot->division;
  doc.song.warnings = 0;
  // Selection, mute and port stay with the track numbers both songs have.
  doc.song.trackCount = snapshot->trackCount;
  doc.song.tracks.resize(static_cast<size_t>(snapshot->trackCount));
  // The tracks' ends follow the events in a snapshot as End of Track records, so they come back
  // at the tail of the list.
  for (TrackEntry& track : doc.song.tracks) track.endTick = 0;
  while (doc.song.lastEvent && doc.song.lastEvent->isMeta(metaEndOfTrack)) {
    Event* end = doc.song.lastEvent;
    if (end->track >= 0 && end->track < doc.song.trackCount)
      doc.song.tracks[static_cast<size_t>(end->track)].endTick = end->tick;
    removeEvent(doc.song, end);
  }
  dropPlayCursor(doc);

  freeEventBuffer(snapshot);
  for (int slot = 0; slot < undoDepth - 1; ++slot) doc.undoStack[slot] = doc.undoStack[slot + 1];
  doc.undoStack[undoDepth - 1] = nullptr;

  sortEvents(doc.song);
  retimeSong(doc.song);
  return true;
}

void clearUndo(Document& doc) {
  for (EventBuffer*& slot : doc.undoStack) {
    freeEventBuffer(slot);
    slot = nullptr;
  }
}

void freeClipboard() {
  freeEventBuffer(clipboard());
  clipboard() = nullptr;
}

}  // namespace duzidu
