// The private clipboard and the undo stack: Copy fills the one, the edit bracket pushes onto the
// other, and Undo puts the newest snapshot back in place of the song.
#pragma once

#include "document/document.h"
#include "model/eventBuffer.h"

namespace duzidu {

// The one clipboard of the program, so that paste works between songs: the last Copy, null until
// the first.
EventBuffer*& clipboard();

// The memory the snapshots may take together, in MiB (profile "VEVODUDe"/"UndoMemoryMB"). Each
// snapshot copies the whole song, so on a huge song 16 of them would not fit: the oldest go
// first. The newest is always kept, however large, so that the last edit can be undone.
inline constexpr int32_t defaultUndoMemoryMB = 1024;
extern int32_t undoMemoryMB;
inline constexpr const char* undoMemoryKey = "UndoMemoryMB";
// Start-up and shut-down: undoMemoryMB from and to the profile. A value below 0 reads as the
// default; 0 keeps only the newest snapshot.
void loadUndoSettings();
void saveUndoSettings();

// Copy: the events of the marked range and the selected tracks (and the event list's filter, while
// edits touch only what it shows). false when the song is busy or
// the memory cannot be had (the old clipboard then stays).
bool copyToClipboard(Document& doc);
// A snapshot of the whole song into slot 0, the oldest snapshots dropped first to stay within
// undoMemoryMB. false only when the memory cannot be had (the stack then holds at least what it
// would have held after the push); nothing to do (restoring, empty song) is success.
bool pushUndoSnapshot(Document& doc);
// Replaces the song by the newest snapshot. false when nothing was done.
bool undo(Document& doc);
// Undo's change alone, inside an edit bracket the caller holds: the newest snapshot replaces the
// song and leaves the stack. false (nothing changed) without a snapshot or memory for it.
bool restoreNewestSnapshot(Document& doc);
void clearUndo(Document& doc);
void freeClipboard();

}  // namespace duzidu
