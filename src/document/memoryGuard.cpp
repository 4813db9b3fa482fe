#include "document/memoryGuard.h"

#include <new>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

// The song from the bracket's snapshot, or without events when the song had none. The changed
// events go first, so the memory they held serves the restored ones.
void putBackBeforeEdit(Document& doc, EventBuffer* snapshot) {
  dropPlayCursor(doc);
  for (Event* event = doc.song.firstEvent; event;) {
    Event* next = event->next;
    freeEvent(event);
    event = next;
  }
  doc.song.firstEvent = doc.song.lastEvent = nullptr;
  doc.song.eventCount = 0;
  doc.song.eventIndex.clear();
  if (!snapshot) {
    rebuildIndex(doc.song);
    return;
  }
  std::vector<TrackEntry> tracks = std::move(doc.song.tracks);
  doc.song.tracks.clear();
  doc.song.trackCount = 0;
  doc.song.format = snapshot->format;
  doc.song.division = snapshot->division;
  insertTracks(doc.song, 0, snapshot->trackCount);
  // Selection, mute and port stay with the track numbers both have.
  for (size_t t = 0; t < tracks.size() && t < doc.song.tracks.size(); ++t)
    doc.song.tracks[t] = tracks[t];
  rewindEventBuffer(snapshot);
  while (Event* event = readEventRecord(snapshot)) appendEvent(doc.song, event);
  sortEvents(doc.song);
  retimeSong(doc.song);
  rebuildIndex(doc.song);
}

void dropNewestSnapshot(Document& doc) {
  freeEventBuffer(doc.undoStack[0]);
  for (int slot = 0; slot < undoDepth - 1; ++slot) doc.undoStack[slot] = doc.undoStack[slot + 1];
  doc.undoStack[undoDepth - 1] = nullptr;
}

}  // namespace

std::string notEnoughMemory(const std::string& what) {
  return "Not enough memory for " + what + ": the song is as it was before.";
}

bool runGuarded(Document& doc, const std::string& what, const std::function<void()>& command) {
  const bool wasBusy = isSongBusy(doc);
  const bool wasEditing = editBracketOpen(doc);
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
  }
  if (!wasEditing && editBracketOpen(doc)) {
    EventBuffer* snapshot = editBracketSnapshot(doc);
    bool restored = false;
    try {
      if (!doc.undoRestoring) putBackBeforeEdit(doc, snapshot);
      restored = true;
    } catch (const std::bad_alloc&) {
    }
    if (restored && snapshot && !doc.undoRestoring) dropNewestSnapshot(doc);
    doc.undoRestoring = false;
    closeEditBracket(doc);
    if (!restored) {
      // Even the song as it was does not fit: what is left stays, marked as changed, so it is
      // never taken for the saved file.
      markModified(doc);
      doc.hooks().showError(0, "Not enough memory for " + what +
                                   ": the song could not be put back as it was; save it under "
                                   "another name before you close it.");
      if (!wasBusy && isSongBusy(doc)) abandonEdit(doc);
      doc.hooks().documentChanged(changeSong);
      return false;
    }
  }
  if (!wasBusy && isSongBusy(doc)) abandonEdit(doc);
  doc.hooks().documentChanged(changeSong);
  doc.hooks().showError(0, notEnoughMemory(what));
  return false;
}

}  // namespace duzidu
