/*
 * Maps main-menu command ids to document operations and runs each one through runGuarded, which is
 * given a command name for its out-of-memory message. Bar and bookmark moves convert the current
 * tick to a bar position and back through the song's timing before calling goToTick. The mark
 * commands set markFrom and markThru and then announce changeMarks. External-player settings
 * raises a flag around its dialog and announces changeEnabled on both sides of it.
 */
#include "app/commands.h"

#include "app/transport.h"
#include "document/appState.h"
#include "document/memoryGuard.h"
#include "document/songPlayer.h"
#include "document/undoClipboard.h"
#include "edit/rangeEdits.h"
#include "model/smfFile.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

// The song's end, its rest after the last event included.
uint32_t songEnd(Document& doc) { return songEndTick(doc.song); }

// Tells the views that only the marks changed; each mark command calls this after setting its
// fields.
void marksChanged(Document& doc) { doc.hooks().documentChanged(changeMarks); }

}  // namespace

void previousBar(Document& doc) {
  uint32_t bar = tickToPosition(doc.song, doc.currentTick).bar;
  // Goes to the start of the previous bar, not the current one. From bar 3 beat 2 it lands on bar
  // 2, 0, 0. Bar 0 stays where it is.
  if (bar == 0) return;
  goToTick(doc, positionToTick(doc.song, {bar - 1, 0, 0}));
}

void nextBar(Document& doc) {
  uint32_t bar = tickToPosition(doc.song, doc.currentTick).bar;
  uint32_t tick = positionToTick(doc.song, {bar + 1, 0, 0});
  // No bar after the last tick a song can hold.
  if (tick > lastSongTick) return;
  goToTick(doc, tick);
}

// Kept as a bar position, so goToBookmark turns it back into a tick through the song as it is
// then.
void setBookmark(Document& doc) { doc.bookmark = tickToPosition(doc.song, doc.currentTick); }

void goToBookmark(Document& doc) { goToTick(doc, positionToTick(doc.song, doc.bookmark)); }

void externalPlayerSettings(Document& doc, const std::function<void()>& dialog) {
  Player& player = doc.player();
  // The dialog is not run while playing, while a resume is pending or after the end is reached.
  if (player.playing || player.resumePending || player.endReached) return;
  // Play is greyed while the settings it plays with are open.
  player.extSettingsOpen = true;
  // Announced before and after the dialog, so Play's enabled state is read again with the flag set
  // and then cleared.
  doc.hooks().documentChanged(changeEnabled);
  dialog();
  player.extSettingsOpen = false;
  doc.hooks().documentChanged(changeEnabled);
}

namespace {

// For the message when memory runs out in the command.
const char* dispatchCommandName(int commandId) {
  // Only the commands in this list get their own name; every other command is called "this
  // command".
  switch (commandId) {
    case cmdUndo: return "Undo";
    case cmdRedo: return "Redo";
    case cmdCopy: return "Copy";
    case cmdDelete: return "Delete";
    case cmdClear: return "Clear";
    case cmdSlide: return "Slide";
    default: return "this command";
  }
}

void runDispatchCommand(Document& doc, int commandId) {
  // Ids not listed fall to the default and do nothing.
  switch (commandId) {
    case cmdExit: doc.hooks().requestClose(); break;
    case cmdUndo: undo(doc); break;
    case cmdRedo: redo(doc); break;
    case cmdCopy: copyToClipboard(doc); break;
    case cmdShowTracks: doc.hooks().showTrackListWindow(); break;
    case cmdShowEvents: doc.hooks().showEventListWindow(); break;
    case cmdShowHeader: doc.hooks().showHeaderPanel(); break;
    case cmdPreviousBar: previousBar(doc); break;
    case cmdNextBar: nextBar(doc); break;
    case cmdBookmark: setBookmark(doc); break;
    case cmdGoToBookmark: goToBookmark(doc); break;
    case cmdMarkFromNow: doc.markFrom = doc.currentTick; marksChanged(doc); break;
    case cmdMarkThruNow: doc.markThru = doc.currentTick; marksChanged(doc); break;
    case cmdMarkFromStart: doc.markFrom = 0; marksChanged(doc); break;
    // Thru End uses the song's end with its rest after the last event.
    case cmdMarkThruEnd: doc.markThru = songEnd(doc); marksChanged(doc); break;
    case cmdMarkAll: doc.markFrom = 0; doc.markThru = songEnd(doc); marksChanged(doc); break;
    // Mark None sets both marks to 0.
    case cmdMarkNone: doc.markFrom = 0; doc.markThru = 0; marksChanged(doc); break;
    case cmdPlayStop: togglePlay(doc); break;
    case cmdPlayMarkedRange: playMarkedRange(doc); break;

    // ---- edit commands (src/edit); those with a dialog run from the window ----
    case cmdDelete: deleteRange(doc, markedRange(doc)); break;
    case cmdClear: clearRange(doc, markedRange(doc)); break;
    case cmdSlide: {
      const Range range = markedRange(doc);
      slideRange(doc, range, rangeLength(doc.song, range));
      break;
    }

    default: break;
  }
}

}  // namespace

void dispatchCommand(Document& doc, int commandId) {
  // Every command, including those that only move or show something, runs under the guard with its
  // name.
  runGuarded(doc, dispatchCommandName(commandId),
             [&doc, commandId] { runDispatchCommand(doc, commandId); });
}

}  // namespace duzidu
