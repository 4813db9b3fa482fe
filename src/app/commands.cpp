#include "app/commands.h"

#include "app/fileCommands.h"
#include "document/appState.h"
#include "document/memoryGuard.h"
#include "document/undoClipboard.h"
#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "model/smfFile.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

namespace {

// The song's end, its rest after the last event included.
uint32_t songEnd() { return songEndTick(currentSong); }

void marksChanged() { viewHooks().refreshControlLine(); }

}  // namespace

void previousBar() {
  uint32_t bar = tickToPosition(currentSong, currentTick).bar;
  if (bar == 0) return;
  goToTick(positionToTick(currentSong, {bar - 1, 0, 0}));
}

void nextBar() {
  uint32_t bar = tickToPosition(currentSong, currentTick).bar;
  uint32_t tick = positionToTick(currentSong, {bar + 1, 0, 0});
  // No bar after the last tick a song can hold.
  if (tick > lastSongTick) return;
  goToTick(tick);
}

void setBookmark() { bookmark = tickToPosition(currentSong, currentTick); }

void goToBookmark() { goToTick(positionToTick(currentSong, bookmark)); }

void externalPlayerSettings() {
  Player& player = programPlayer();
  if (player.playing || player.resumePending || player.endReached) return;
  player.extSettingsOpen = true;
  viewHooks().setControlEnabled(controlPlay, false);
  viewHooks().runDialog(dialogExternalPlayer);
  player.extSettingsOpen = false;
  if (player.rtmidiReady || player.useExtPlayer) viewHooks().setControlEnabled(controlPlay, true);
}

namespace {

// For the message when memory runs out in the command.
const char* dispatchCommandName(int commandId) {
  switch (commandId) {
    case cmdUndo: return "Undo";
    case cmdCopy: return "Copy";
    case cmdPaste: return "Paste";
    case cmdDelete: return "Delete";
    case cmdClear: return "Clear";
    case cmdSlide: return "Slide";
    case cmdTranspose: return "Transpose";
    case cmdVelocityScale: return "Velocity Scale";
    case cmdControllerChord: return "Controller Chord";
    case cmdNew: return "New";
    case cmdOpen: return "Open";
    case cmdSave: return "Save";
    case cmdSaveAs: return "Save As";
    default: return "this command";
  }
}

void runDispatchCommand(int commandId) {
  switch (commandId) {
    case cmdExit: viewHooks().requestClose(); break;
    case cmdUndo: undo(); break;
    case cmdCopy: copyToClipboard(); break;
    case cmdShowTracks: viewHooks().showTrackListWindow(); break;
    case cmdShowEvents: viewHooks().showEventListWindow(); break;
    case cmdShowHeader: viewHooks().showHeaderPanel(); break;
    case cmdPreviousBar: previousBar(); break;
    case cmdNextBar: nextBar(); break;
    case cmdBookmark: setBookmark(); break;
    case cmdGoToBookmark: goToBookmark(); break;
    case cmdMarkFromNow: markFrom = currentTick; marksChanged(); break;
    case cmdMarkThruNow: markThru = currentTick; marksChanged(); break;
    case cmdMarkFromStart: markFrom = 0; marksChanged(); break;
    case cmdMarkThruEnd: markThru = songEnd(); marksChanged(); break;
    case cmdMarkAll: markFrom = 0; markThru = songEnd(); marksChanged(); break;
    case cmdMarkNone: markFrom = 0; markThru = 0; marksChanged(); break;
    case cmdExternalPlayer: externalPlayerSettings(); break;
    case cmdAbout: viewHooks().runDialog(dialogAbout); break;

    // ---- file commands (app/fileCommands.h), filled in with them ----
    case cmdNew: newFile(); break;
    case cmdOpen: openFile(); break;
    case cmdSave: saveFile(); break;
    case cmdSaveAs: saveFileAs(); break;

    // ---- edit commands (src/edit) ----
    case cmdPaste: paste(); break;
    case cmdDelete: deleteRange(); break;
    case cmdClear: clearRange(); break;
    case cmdSlide: slideRange(); break;
    case cmdTranspose: transpose(); break;
    case cmdVelocityScale: velocityScale(); break;
    case cmdControllerChord: controllerChord(); break;

    default: break;
  }
}

}  // namespace

void dispatchCommand(int commandId) {
  runGuarded(dispatchCommandName(commandId), [commandId] { runDispatchCommand(commandId); });
}

}  // namespace duzidu
