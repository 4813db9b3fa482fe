#include "document/editBracket.h"

#include <string>
#include <utility>
#include <vector>

#include "document/appState.h"
#include "document/document.h"
#include "document/memoryGuard.h"
#include "document/playerMenu.h"
#include "document/undoClipboard.h"
#include "model/smfWriter.h"
#include "platform/commandIds.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

bool isSongBusy() { return (currentSong.flags & songBusy) != 0; }

bool acquireSong() {
  if (isSongBusy()) return false;
  currentSong.flags |= songBusy;
  refreshEnabledStates();
  return true;
}

void releaseSong() {
  currentSong.flags &= ~songBusy;
  refreshEnabledStates();
}

void refreshEnabledStates() {
  updatePlayerMenuItems(programPlayer());
  updateHeaderApply();
  viewHooks().updateEventMenu();
  viewHooks().updateTrackMenu();
  updateEditMenu();
}

void updateEditMenu() {
  ViewHooks& hooks = viewHooks();
  bool idle = !isSongBusy();
  bool hasEvents = idle && currentSong.eventCount > 0;
  hooks.setMenuItemEnabled(cmdUndo, idle && undoStack[0] != nullptr);
  for (int id : {cmdCopy, cmdDelete, cmdClear, cmdSlide, cmdTranspose, cmdVelocityScale,
                 cmdControllerChord})
    hooks.setMenuItemEnabled(id, hasEvents);
  hooks.setMenuItemEnabled(cmdPaste, idle && clipboard != nullptr);
}

void updateHeaderApply() { viewHooks().setControlEnabled(controlHeaderApply, !isSongBusy()); }

void pausePlaybackForChange() {
  if (programPlayer().playing) {
    programPlayer().stop();
    programPlayer().resumePending = true;
  }
  viewHooks().setControlEnabled(controlPlay, false);
}

namespace {

bool bracketOpen = false;
EventBuffer* bracketSnapshot = nullptr;

std::vector<SongChangedListener>& songChangedListeners() {
  static std::vector<SongChangedListener> listeners;
  return listeners;
}

// The end of every bracket: resume where the change left the play cursor, then set Play, Save
// and Save As for the song as it now is.
void resumeAndEnable() {
  if (programPlayer().resumePending) {
    const Event* cursor = programPlayer().playCursor;
    programPlayer().start(currentSong, cursor ? cursor->tick : currentTick);
  }
  ViewHooks& hooks = viewHooks();
  bool hasEvents = currentSong.eventCount > 0;
  if (!hasEvents)
    hooks.setControlEnabled(controlPlay, false);
  else if (programPlayer().rtmidiReady || programPlayer().useExtPlayer)
    hooks.setControlEnabled(controlPlay, true);
  hooks.setMenuItemEnabled(cmdSave, hasEvents);
  hooks.setMenuItemEnabled(cmdSaveAs, hasEvents);
}

}  // namespace

bool beforeEdit() {
  pausePlaybackForChange();
  if (!pushUndoSnapshot()) {
    abandonEdit();
    viewHooks().showError(0, notEnoughMemory("the undo snapshot"));
    return false;
  }
  bracketOpen = true;
  bracketSnapshot = undoRestoring || currentSong.eventCount == 0 ? nullptr : undoStack[0];
  return true;
}

bool editBracketOpen() { return bracketOpen; }

EventBuffer* editBracketSnapshot() { return bracketSnapshot; }

void closeEditBracket() {
  bracketOpen = false;
  bracketSnapshot = nullptr;
}

void addSongChangedListener(SongChangedListener listener) {
  songChangedListeners().push_back(listener);
}

namespace {

// An edit that leaves a gap a file cannot hold (an event moved hours away, a paste far past the
// end, a division scaled up) would make the song unsaveable: the snapshot taken before it puts
// the song back. A song that held such a gap before is left to the user to mend. The reason, or
// empty.
std::string refuseUnwritableEdit() {
  if (undoRestoring || !bracketSnapshot) return {};
  std::string reason = longGapReason(currentSong);
  if (reason.empty() || snapshotHasLongGap(undoStack[0])) return {};
  undoRestoring = true;
  bool restored = restoreNewestSnapshot();
  undoRestoring = false;
  if (!restored) return {};  // no memory to put it back: the save will name the gap
  return "The edit was refused: " + reason + ".";
}

}  // namespace

void afterEdit() {
  std::string refused = refuseUnwritableEdit();
  rebuildIndex(currentSong);
  closeEditBracket();
  realignCurrentEvent();
  releaseSong();
  // Before anything that may run out of memory: the edit is done and must never pass as saved.
  if (refused.empty()) markModified();
  for (SongChangedListener listener : songChangedListeners()) listener();
  refreshListViews();
  viewHooks().refreshHeaderPanel();
  resumeAndEnable();
  viewHooks().refreshControlLine();
  if (!refused.empty()) viewHooks().showError(0, refused);
}

void abandonEdit() {
  closeEditBracket();
  releaseSong();
  resumeAndEnable();
  viewHooks().refreshControlLine();
}

void resumePlaybackAfterChange() {
  viewHooks().refreshTrackList();
  resumeAndEnable();
}

}  // namespace duzidu
