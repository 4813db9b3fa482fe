// Step entry's choices kept in the profile, as the other settings are: the note value
// ("StepLength": "1/8", "1/8." dotted or "1/8t" triplet) and the velocity ("StepFixedVelocity" 0
// as played or 1 fixed, "StepVelocity" the fixed value 1-127). Every window's step entry starts
// with what was chosen last.
#pragma once

#include <string>

#include "app/stepEntry.h"

namespace duzidu {

// The text stepLengthText gives, back to a length; false for any other text.
bool parseStepLength(const std::string& text, StepLength& length);

// Sets the entry's length, fixedVelocity and velocity from the profile; an absent or unreadable
// key leaves its choice as it is.
void loadStepEntryChoice(StepEntry& entry);
void saveStepEntryChoice(const StepEntry& entry);

}  // namespace duzidu
