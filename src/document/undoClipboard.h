// The private clipboard and the undo history: Copy fills the one, the edit bracket pushes onto
// the other, and Undo and Redo swap its steps with the song.
#pragma once

#include "document/document.h"
#include "model/eventBuffer.h"

namespace duzidu {

// The one clipboard of the program, so that paste works between songs: the last Copy, null until
// the first.
EventBuffer*& clipboard();

// Copy: the events of the marked range and the selected tracks (and the event list's filter, while
// edits touch only what it shows). false when the song is busy or
// the memory cannot be had (the old clipboard then stays).
bool copyToClipboard(Document& doc);
// The step of the edit starting now: the song as it is over `scope`, on top of the undo steps;
// the redo steps and the oldest undo steps go first to stay within the history's depth and
// budget. false only when the memory cannot be had (the history then holds at least what it
// would have held after the push); nothing to do (restoring, empty song) is success.
bool pushUndoSnapshot(Document& doc, const EditScope& scope = {});
bool canUndo(const Document& doc);
bool canRedo(const Document& doc);
// Undo puts the song back as it was before the newest edit, Redo applies again what Undo took
// back; each is an edit of its own (the bracket, the modified mark, the views) and moves its step
// to the other way. false when nothing was done.
bool undo(Document& doc);
bool redo(Document& doc);
void clearUndo(Document& doc);
void freeClipboard();

}  // namespace duzidu
