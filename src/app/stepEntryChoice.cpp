/*
 * Keeps step entry's note value and velocity choice in the profile under profileAppEditor.
 * parseStepLength turns stepLengthText's output back into a length by trying each of the 21
 * lengths in turn. That is 7 denominators from 1 to 64 times 3 kinds. Loading checks each value
 * and leaves the entry's choice when a key is absent or out of range; saving writes all three
 * keys.
 */
#include "app/stepEntryChoice.h"

#include "platform/profile.h"

namespace duzidu {

namespace {

constexpr const char* lengthKey = "StepLength";
constexpr const char* fixedKey = "StepFixedVelocity";
constexpr const char* velocityKey = "StepVelocity";

}  // namespace

bool parseStepLength(const std::string& text, StepLength& length) {
  // "1/16t" matches denominator 16 as a triplet, while a text like "1/3" matches none of them.
  for (int denominator = 1; denominator <= 64; denominator *= 2) {
    for (StepLength::Kind kind : {StepLength::Plain, StepLength::Dotted, StepLength::Triplet}) {
      const StepLength candidate{denominator, kind};
      if (stepLengthText(candidate) != text) continue;
      length = candidate;
      return true;
    }
  }
  return false;
}

void loadStepEntryChoice(StepEntry& entry) {
  std::string text;
  if (profile().read(profileAppEditor, lengthKey, text)) parseStepLength(text, entry.length);
  int value = 0;
  // Only 0 or 1 is accepted; any other stored number leaves fixedVelocity as it is.
  if (readProfileInt(profileAppEditor, fixedKey, value) && (value == 0 || value == 1))
    entry.fixedVelocity = value == 1;
  // Velocities outside 1-127 are ignored.
  if (readProfileInt(profileAppEditor, velocityKey, value) && value >= 1 && value <= 127)
    entry.velocity = static_cast<uint8_t>(value);
}

void saveStepEntryChoice(const StepEntry& entry) {
  profile().write(profileAppEditor, lengthKey, stepLengthText(entry.length));
  writeProfileInt(profileAppEditor, fixedKey, entry.fixedVelocity ? 1 : 0);
  writeProfileInt(profileAppEditor, velocityKey, entry.velocity);
}

}  // namespace duzidu
