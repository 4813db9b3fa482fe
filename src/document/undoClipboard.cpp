#include "document/undoClipboard.h"

#include <utility>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/memoryGuard.h"
#include "document/songPlayer.h"
#include "platform/viewHooks.h"

namespace duzidu {

EventBuffer*& clipboard() {
  static EventBuffer* last = nullptr;  // program-wide: paste works between songs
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
  for (const Event* event = doc.song.firstEvent; complete && event; event = event->next()) {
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

bool pushUndoSnapshot(Document& doc, const EditScope& scope) {
  if (doc.undoRestoring) return true;
  // A bracket runs on a song whose index its last afterEdit built.
  const bool indexCurrent = true;
  if (doc.song.eventCount == 0) {
    doc.history.makeRoomForEdit(0);
    return true;
  }
  const uint64_t size = UndoStep::sizeOf(doc.song, scope, indexCurrent);
  doc.history.makeRoomForEdit(size);
  UndoStep step = UndoStep::capture(doc.song, scope, indexCurrent, size);
  if (!step.valid()) return false;
  doc.history.undoSteps.push_front(std::move(step));
  return true;
}

bool canUndo(const Document& doc) { return !doc.history.undoSteps.empty(); }

bool canRedo(const Document& doc) { return !doc.history.redoSteps.empty(); }

namespace {

// Undo and Redo: the newest step of `from` is swapped with the song and goes on top of `to`,
// where it holds the side the song had.
bool crossStep(Document& doc, std::deque<UndoStep>& from, std::deque<UndoStep>& to,
               const char* what) {
  if (from.empty()) return false;
  if (!acquireSong(doc)) return false;
  doc.undoRestoring = true;
  if (!beforeEdit(doc)) {  // takes no step while restoring, so it cannot refuse; kept safe
    doc.undoRestoring = false;
    return false;
  }
  if (!swapStep(doc.song, from.front(), true, &doc.bracketRun)) {
    doc.undoRestoring = false;
    abandonEdit(doc);
    doc.hooks().showError(0, notEnoughMemory(what));
    return false;
  }
  dropPlayCursor(doc);
  doc.bracketIndexKept = doc.bracketRun.valid;
  to.push_front(std::move(from.front()));
  from.pop_front();
  doc.history.trim();
  afterEdit(doc);
  doc.undoRestoring = false;
  return true;
}

}  // namespace

bool undo(Document& doc) {
  return crossStep(doc, doc.history.undoSteps, doc.history.redoSteps, "Undo");
}

bool redo(Document& doc) {
  return crossStep(doc, doc.history.redoSteps, doc.history.undoSteps, "Redo");
}

void clearUndo(Document& doc) { doc.history.clear(); }

void freeClipboard() {
  freeEventBuffer(clipboard());
  clipboard() = nullptr;
}

}  // namespace duzidu
