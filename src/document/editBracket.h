// The edit lock and the edit bracket every change of the song runs in:
//   if (!acquireSong()) return;      // commands with a dialog or that may be re-entered
//   ...dialog; on Cancel: releaseSong(); return;
//   if (!beforeEdit()) return;       // refused: nothing to undo, the song is released
//   ...the change...
//   afterEdit();                     // also releases the song
#pragma once

#include "document/document.h"
#include "model/eventBuffer.h"
#include "platform/commandIds.h"

namespace duzidu {

bool isSongBusy(const Document& doc);
// true when the song was free and is now held; false at once when it is busy.
bool acquireSong(Document& doc);
void releaseSong(Document& doc);

// Whether a main-menu command whose state is the document's or its player's is enabled now
// (the windows read it when they are told changeEnabled): Open follows the edit lock, Undo and
// Redo a step of their way, Paste the clipboard, Copy, Save, Save As and the range edits events,
// External player a stopped transport. true for any other id (its state is neither's).
bool commandEnabled(const Document& doc, int commandId);
// The main-menu commands commandEnabled decides.
inline constexpr int documentCommands[] = {
    cmdOpen,  cmdSave,      cmdSaveAs,        cmdUndo,            cmdCopy,
    cmdPaste, cmdDelete,    cmdClear,         cmdSlide,           cmdTranspose,
    cmdVelocityScale,       cmdControllerChord, cmdExternalPlayer, cmdQuantize,
    cmdHumanize,            cmdRedo};
// The Header panel's Apply follows the edit lock.
bool headerApplyEnabled(const Document& doc);

// Stops this document's playback (to be resumed) and takes the undo step of the song over what
// the edit says it touches (the whole song unless it says less: undoStep.h). false when the step
// cannot be had: the edit is refused, playback resumed, the song released, and the caller must
// return without changing anything.
[[nodiscard]] bool beforeEdit(Document& doc, const EditScope& scope = {});
// Rebuilds the index (unless the edit kept it), releases the song, refreshes the views, marks
// the song modified and resumes playback. false when the edit was refused and the song put back
// (it left a gap a file cannot hold).
bool afterEdit(Document& doc);
// Ends a bracket without a change (a refused or abandoned edit): releases the song and resumes
// playback; the song is not marked modified.
void abandonEdit(Document& doc);

// Between a beforeEdit that went through and the index its afterEdit rebuilt: the song may be
// half changed. The memory guard then puts it back from the bracket's undo step (null when the
// song had no events, or the bracket of Undo or Redo took none) and closes the bracket.
bool editBracketOpen(Document& doc);
const UndoStep* editBracketStep(Document& doc);
void closeEditBracket(Document& doc);

// What the layers above derive from the song (the track summary) goes out of date with every
// completed edit: afterEdit calls each of the document's listeners before the views refresh.
using SongChangedListener = void (*)(Document& doc);
// A listener added again is called once.
void addSongChangedListener(Document& doc, SongChangedListener listener);

// The light bracket around track flag changes: no snapshot, no renumbering, no modified mark.
void pausePlaybackForChange(Document& doc);
void resumePlaybackAfterChange(Document& doc);

}  // namespace duzidu
