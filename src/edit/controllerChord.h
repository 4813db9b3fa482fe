// Edit > Controller chord: derives up to eight control changes from each pattern event (a
// sounding note-on, or a control change of one controller) in the marked range of the selected
// tracks, placed directly before it.
#pragma once

#include <cstdint>

#include "document/document.h"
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

// The Controller Chord dialog's values, kept between runs by the edit settings.
extern int32_t chordSource;
extern int32_t chordRemoveOld;                   // nonzero: remove old target controllers first
extern int32_t chordController[chordRowCount];  // 0..127; anything else (-1) turns the row off
extern int32_t chordType[chordRowCount];
extern int32_t chordDepth[chordRowCount];       // percent, signed

// A row's value for input w, clamped to 0..127.
int chordRowValue(int32_t type, int32_t depth, int w);

// The dialog's reading of a row's controller text: the number, or -1 (off) for a number beyond
// 0..127 and for a text that reads as 0 without beginning with "0".
int32_t parseChordController(const char* text);

// The command with its dialog. true when the song was changed; false when the song was busy,
// the dialog was cancelled, every row is off, the song is empty or memory ran out.
bool controllerChord(Document& doc);

}  // namespace duzidu
