// The private clipboard and the undo stack: Copy fills the one, the edit bracket pushes onto the
// other, and Undo puts the newest snapshot back in place of the song.
#pragma once

#include "model/eventBuffer.h"

namespace duzidu {

inline constexpr int undoDepth = 16;
extern EventBuffer* clipboard;               // the last Copy; null until the first
extern EventBuffer* undoStack[undoDepth];    // newest in slot 0
extern bool undoRestoring;                   // Undo's own beforeEdit takes no snapshot

// Copy: the events of the marked range and the selected tracks. false when the song is busy or
// the memory cannot be had (the old clipboard then stays).
bool copyToClipboard();
// A snapshot of the whole song into slot 0. false only when the memory cannot be had (the
// stack is then unchanged); nothing to do (restoring, empty song) is success.
bool pushUndoSnapshot();
// Replaces the song by the newest snapshot. false when nothing was done.
bool undo();
void clearUndo();
void freeClipboard();

}  // namespace duzidu
