// Edit > Transpose: moves the keys of the notes in a range.
#pragma once

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

// What becomes of a key moved beyond 0 ... 127.
enum class FoldMode { ByOctaves, Delete };

// The amounts Transpose takes: semitones, signed, not 0.
inline constexpr int transposeLimit = 127;
bool transposeAmountValid(int amount);

// Moves the keys of the note-ons and note-offs in the range by `amount` semitones. Refused when
// the song is busy or the amount is 0 or beyond +-127; nothing to do in a song without events.
EditResult transpose(Document& doc, const Range& range, int amount, FoldMode fold);

}  // namespace duzidu
