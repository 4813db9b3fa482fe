#include "document/memoryGuard.h"

#include <new>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

namespace {

// The song from the bracket's snapshot, or without events when the song had none. The changed
// events go first, so the memory they held serves the restored ones.
void putBackBeforeEdit(EventBuffer* snapshot) {
  programPlayer().playCursor = nullptr;
  for (Event* event = currentSong.firstEvent; event;) {
    Event* next = event->next;
    freeEvent(event);
    event = next;
  }
  currentSong.firstEvent = currentSong.lastEvent = nullptr;
  currentSong.eventCount = 0;
  currentSong.eventIndex.clear();
  if (!snapshot) {
    rebuildIndex(currentSong);
    return;
  }
  std::vector<TrackEntry> tracks = std::move(currentSong.tracks);
  currentSong.tracks.clear();
  currentSong.trackCount = 0;
  currentSong.format = snapshot->format;
  currentSong.division = snapshot->division;
  insertTracks(currentSong, 0, snapshot->trackCount);
  // Selection, mute and port stay with the track numbers both have.
  for (size_t t = 0; t < tracks.size() && t < currentSong.tracks.size(); ++t)
    currentSong.tracks[t] = tracks[t];
  rewindEventBuffer(snapshot);
  while (Event* event = readEventRecord(snapshot)) appendEvent(currentSong, event);
  sortEvents(currentSong);
  retimeSong(currentSong);
  rebuildIndex(currentSong);
}

void dropNewestSnapshot() {
  freeEventBuffer(undoStack[0]);
  for (int slot = 0; slot < undoDepth - 1; ++slot) undoStack[slot] = undoStack[slot + 1];
  undoStack[undoDepth - 1] = nullptr;
}

}  // namespace

std::string notEnoughMemory(const std::string& what) {
  return "Not enough memory for " + what + ": the song is as it was before.";
}

bool runGuarded(const std::string& what, const std::function<void()>& command) {
  const bool wasBusy = isSongBusy();
  const bool wasEditing = editBracketOpen();
  try {
    command();
    return true;
  } catch (const std::bad_alloc&) {
  }
  if (!wasEditing && editBracketOpen()) {
    EventBuffer* snapshot = editBracketSnapshot();
    bool restored = false;
    try {
      if (!undoRestoring) putBackBeforeEdit(snapshot);
      restored = true;
    } catch (const std::bad_alloc&) {
    }
    if (restored && snapshot && !undoRestoring) dropNewestSnapshot();
    undoRestoring = false;
    closeEditBracket();
    if (!restored) {
      // Even the song as it was does not fit: what is left stays, marked as changed, so it is
      // never taken for the saved file.
      markModified();
      viewHooks().showError(0, "Not enough memory for " + what +
                                   ": the song could not be put back as it was; save it under "
                                   "another name before you close it.");
      if (!wasBusy && isSongBusy()) abandonEdit();
      refreshListViews();
      return false;
    }
  }
  if (!wasBusy && isSongBusy()) abandonEdit();
  refreshListViews();
  viewHooks().showError(0, notEnoughMemory(what));
  return false;
}

}  // namespace duzidu
