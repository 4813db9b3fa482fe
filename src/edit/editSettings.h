// The values last confirmed in the Transpose, Velocity Scale, Paste and Controller Chord dialogs,
// kept in the user profile under application "VEVODUDe": read at start-up, written at exit. The
// program owns one and passes it to the dialogs.
#pragma once

#include <cstdint>

#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"

namespace duzidu {

struct EditSettings {
  int32_t transposeAmount = 12;  // semitones, signed
  int32_t noClipping = 1;        // nonzero: fold out-of-range keys by octaves; 0: delete the notes
  int32_t rampStart = 100;
  int32_t rampEnd = 100;
  int32_t rampPercents = 1;      // nonzero: the values are percentages of each note's velocity
  int32_t pasteMulti = 1;        // nonzero: each event to its own track; 0: all to the current one
  int32_t pasteMerge = pasteBlend;
  ChordSettings chord;

  FoldMode foldMode() const { return noClipping ? FoldMode::ByOctaves : FoldMode::Delete; }
  VelocityRamp ramp() const { return {rampStart, rampEnd, rampPercents != 0}; }
  PasteDestination pasteDestination() const {
    return pasteMulti ? PasteDestination::OwnTracks : PasteDestination::CurrentTrack;
  }
};

// Reads the key's text (at most 15 characters). A key that exists with a non-empty value sets
// the variable to the text read as a decimal integer (0 when it is not a number); otherwise the
// variable keeps its value.
void readEditSetting(const char* key, int32_t& value);
void writeEditSetting(const char* key, int32_t value);

// Every setting, in a fixed order: the transpose, velocity and paste keys, the chord's source and
// remove-old keys, then each row's controller, type and depth.
void loadEditSettings(EditSettings& settings);
void saveEditSettings(const EditSettings& settings);

}  // namespace duzidu
