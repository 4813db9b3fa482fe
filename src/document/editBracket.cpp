#include "document/editBracket.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "document/appState.h"
#include "document/document.h"
#include "document/memoryGuard.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "model/smfWriter.h"
#include "platform/commandIds.h"
#include "platform/viewHooks.h"

namespace duzidu {

bool isSongBusy(const Document& doc) { return (doc.song.flags & songBusy) != 0; }

bool acquireSong(Document& doc) {
  if (isSongBusy(doc)) return false;
  doc.song.flags |= songBusy;
  doc.hooks().documentChanged(changeEnabled);
  return true;
}

namespace {

// The lock's end inside a bracket, whose own notification carries the enabled states.
void unlock(Document& doc) { doc.song.flags &= ~songBusy; }

}  // namespace

void releaseSong(Document& doc) {
  unlock(doc);
  doc.hooks().documentChanged(changeEnabled);
}

bool commandEnabled(const Document& doc, int commandId) {
  const bool idle = !isSongBusy(doc);
  switch (commandId) {
    case cmdOpen: return idle;
    case cmdSave:
    case cmdSaveAs: return doc.song.eventCount > 0;
    case cmdExternalPlayer: {
      const Player& player = doc.player();
      return !player.playing && !player.resumePending && !player.endReached;
    }
    case cmdUndo: return idle && canUndo(doc);
    case cmdRedo: return idle && canRedo(doc);
    case cmdPaste: return idle && clipboard() != nullptr;
    case cmdCopy:
    case cmdDelete:
    case cmdClear:
    case cmdSlide:
    case cmdTranspose:
    case cmdVelocityScale:
    case cmdControllerChord:
    case cmdQuantize:
    case cmdHumanize: return idle && doc.song.eventCount > 0;
    default: return true;
  }
}

bool headerApplyEnabled(const Document& doc) { return !isSongBusy(doc); }

void pausePlaybackForChange(Document& doc) {
  if (songPlaying(doc)) {
    doc.player().stop();
    doc.player().resumePending = true;
  }
}

namespace {

// The end of every bracket: resume where the change left the play cursor, in the span it played.
void resume(Document& doc) {
  Player& player = doc.player();
  if (ownsPlayback(doc) && player.resumePending) {
    const Event* cursor = player.playCursor;
    player.start(doc.song, cursor ? cursor->tick : doc.currentTick, player.span());
  }
}

}  // namespace

bool beforeEdit(Document& doc, const EditScope& scope) {
  pausePlaybackForChange(doc);
  if (!pushUndoSnapshot(doc, scope)) {
    abandonEdit(doc);
    doc.hooks().showError(0, notEnoughMemory("the undo snapshot"));
    return false;
  }
  doc.bracketOpen = true;
  doc.bracketStepTaken = !doc.undoRestoring && doc.song.eventCount != 0;
  doc.bracketIndexKept = scope.keepsIndex;
  doc.bracketInOrder = scope.keepsOrder;
  doc.bracketRun = {};
  return true;
}

bool editBracketOpen(Document& doc) { return doc.bracketOpen; }

const UndoStep* editBracketStep(Document& doc) {
  return doc.bracketStepTaken ? &doc.history.undoSteps.front() : nullptr;
}

void closeEditBracket(Document& doc) {
  doc.bracketOpen = false;
  doc.bracketStepTaken = false;
  doc.bracketIndexKept = false;
  doc.bracketInOrder = false;
  doc.bracketRun = {};
}

void addSongChangedListener(Document& doc, SongChangedListener listener) {
  std::vector<SongChangedListener>& listeners = doc.songChangedListeners;
  if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
    listeners.push_back(listener);
}

namespace {

// An edit that leaves a gap a file cannot hold (an event moved hours away, a paste far past the
// end, a division scaled up) would make the song unsaveable: the step taken before it puts the
// song back. A song that held such a gap before is left to the user to mend. The reason, or
// empty.
std::string refuseUnwritableEdit(Document& doc) {
  if (doc.undoRestoring || !doc.bracketStepTaken) return {};
  // A song kept in order whose ticks all fit a delta time has no such gap: no walk needed.
  if ((doc.bracketIndexKept || doc.bracketInOrder) && !mayHoldLongGap(doc.song)) return {};
  std::string reason = longGapReason(doc.song);
  if (reason.empty()) return {};
  UndoStep& step = doc.history.undoSteps.front();
  if (!step.partial() && snapshotHasLongGap(step.events())) return {};
  doc.bracketIndexKept = false;
  // The index is the one from before the edit. Without memory to put the song back, the save
  // will name the gap.
  if (!swapStep(doc.song, step, false)) return {};
  dropPlayCursor(doc);
  // The gap was there before, outside what the edit touched: the edit stands.
  if (step.partial() && !longGapReason(doc.song).empty() && swapStep(doc.song, step, false))
    return {};
  doc.history.undoSteps.pop_front();
  return "The edit was refused: " + reason + ".";
}

}  // namespace

bool afterEdit(Document& doc) {
  std::string refused = refuseUnwritableEdit(doc);
  if (!doc.bracketIndexKept || doc.song.eventCount == 0) rebuildIndex(doc.song);
  ++doc.changes.count;
  doc.changes.lastRun = doc.bracketRun;
  closeEditBracket(doc);
  realignCurrentEvent(doc);
  unlock(doc);
  // Before anything that may run out of memory: the edit is done and must never pass as saved.
  if (refused.empty()) doc.modified = true;
  for (SongChangedListener listener : doc.songChangedListeners) listener(doc);
  resume(doc);
  doc.hooks().documentChanged(changeSong | changePosition | changeEnabled | changeFile);
  if (!refused.empty()) doc.hooks().showError(0, refused);
  return refused.empty();
}

void abandonEdit(Document& doc) {
  closeEditBracket(doc);
  unlock(doc);
  resume(doc);
  doc.hooks().documentChanged(changePosition | changeEnabled);
}

void resumePlaybackAfterChange(Document& doc) {
  resume(doc);
  doc.hooks().documentChanged(changeTrackList);
}

}  // namespace duzidu
