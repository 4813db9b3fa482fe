// The values last confirmed in the Transpose, Velocity Scale, Paste, Controller Chord, Quantize
// and Humanize dialogs,
// kept in the user profile under application "VEVODUDe": read at start-up, written at exit. The
// program owns one and passes it to the dialogs.
#pragma once

#include <cstdint>

#include "edit/controllerChord.h"
#include "edit/humanize.h"
#include "edit/paste.h"
#include "edit/quantize.h"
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
  int32_t quantizeGrid = 14;  // in quantizeGrids(): 1/16
  int32_t quantizeStrength = 100;
  int32_t quantizeSwing = 0;
  int32_t quantizeEnds = 0;  // NoteEnds
  int32_t quantizeControllers = 0;
  HumanizeSettings humanize{10, 10, 1};

  FoldMode foldMode() const { return noClipping ? FoldMode::ByOctaves : FoldMode::Delete; }
  VelocityRamp ramp() const { return {rampStart, rampEnd, rampPercents != 0}; }
  PasteDestination pasteDestination() const {
    return pasteMulti ? PasteDestination::OwnTracks : PasteDestination::CurrentTrack;
  }
  // A grid or ends out of their lists (a hand-edited profile) read as 1/16 and FollowStart.
  QuantizeSettings quantize() const;
  void setQuantize(const QuantizeSettings& settings);
};

// Reads the key's text (at most 15 characters). A key that exists with a non-empty value sets
// the variable to the text read as a decimal integer (0 when it is not a number); otherwise the
// variable keeps its value.
void readEditSetting(const char* key, int32_t& value);
void writeEditSetting(const char* key, int32_t value);

// Every setting, in a fixed order: the transpose, velocity and paste keys, the chord's source and
// remove-old keys, each row's controller, type and depth, then the quantize and humanize keys.
void loadEditSettings(EditSettings& settings);
void saveEditSettings(const EditSettings& settings);

}  // namespace duzidu
