// Edit > Controller chord: derives up to eight control changes from each pattern event (a
// sounding note-on, or a control change of one controller) in the marked range of the selected
// tracks, placed directly before it.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

inline constexpr int chordRowCount = 8;

// The pattern sources: note-ons read by key or by velocity, or control changes of controller n
// as chordSourceController + n.
inline constexpr int32_t chordSourcePitch = 0;
inline constexpr int32_t chordSourceVelocity = 1;
inline constexpr int32_t chordSourceController = 2;

// Curve types, the indexes of the dialog's type lists.
inline constexpr int32_t curveUnsignedLinear = 0;
inline constexpr int32_t curveSignedLinear = 1;
inline constexpr int32_t curveOrganPipes = 2;
inline constexpr int32_t curveInvOrganPipes = 3;
extern const char* const curveTypeNames[4];

// The rows of a chord and their source, as the dialog confirmed them last.
struct ChordSettings {
  int32_t source = chordSourcePitch;
  int32_t removeOld = 0;  // nonzero: remove old target controllers first
  // 0..127; anything else (-1) turns the row off.
  int32_t controller[chordRowCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
  int32_t type[chordRowCount] = {};
  int32_t depth[chordRowCount] = {100, 100, 100, 100, 100, 100, 100, 100};  // percent, signed

  bool rowActive(int row) const { return controller[row] >= 0 && controller[row] <= 127; }
  int activeRows() const;
};

// A row's value for input w, clamped to 0..127.
int chordRowValue(int32_t type, int32_t depth, int w);

// The dialog's reading of a row's controller text: the number, or -1 (off) for a number beyond
// 0..127 and for a text that reads as 0 without beginning with "0".
int32_t parseChordController(const char* text);

// Adds the chord's control changes before each pattern event in the range. Refused when every row
// is off, the song is busy or memory runs out; nothing to do in a song without events.
EditResult controllerChord(Document& doc, const Range& range, const ChordSettings& chord);

}  // namespace duzidu
