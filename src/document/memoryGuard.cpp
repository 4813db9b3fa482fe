#include "document/memoryGuard.h"

#include <new>

#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "model/song.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

// The song from the bracket's step, or without events when the song had none.
bool putBackBeforeEdit(Document& doc, const UndoStep* step) {
  dropPlayCursor(doc);
  if (step) return putBackStep(doc.song, *step);
  for (Event* event = doc.song.firstEvent; event;) {
    Event* next = event->next();
    freeEvent(event);
    event = next;
  }
  doc.song.firstEvent = doc.song.lastEvent = nullptr;
  doc.song.eventCount = 0;
  rebuildIndex(doc.song);
  return true;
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
    const UndoStep* step = editBracketStep(doc);
    bool restored = false;
    try {
      restored = doc.undoRestoring || putBackBeforeEdit(doc, step);
    } catch (const std::bad_alloc&) {
    }
    if (restored && step && !doc.undoRestoring) doc.history.undoSteps.pop_front();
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
