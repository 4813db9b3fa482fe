// Edit > Transpose: moves the keys of the notes in the marked range of the selected tracks.
#pragma once

#include <cstdint>

#include "document/document.h"
namespace duzidu {

// The Transpose dialog's values, kept between runs by the edit settings.
extern int32_t transposeAmount;  // semitones, signed
extern int32_t noClipping;       // nonzero: fold out-of-range keys by octaves; 0: delete the notes

// The command with its dialog. true when the song was changed; false when the song was busy,
// the dialog was cancelled or the values were refused (amount 0 or beyond +-127, empty song).
bool transpose(Document& doc);

}  // namespace duzidu
