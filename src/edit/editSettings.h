// The values last confirmed in the Transpose, Velocity Scale, Paste and Controller Chord dialogs,
// kept in the user profile under application "VEVODUDe": read at start-up, written at exit.
#pragma once

#include <cstdint>

namespace duzidu {

// Reads the key's text (at most 15 characters). A key that exists with a non-empty value sets
// the variable to the text read as a decimal integer (0 when it is not a number); otherwise the
// variable keeps its value.
void readEditSetting(const char* key, int32_t& value);
void writeEditSetting(const char* key, int32_t value);

// Every setting, in a fixed order: the transpose, velocity and paste keys, the chord's source and
// remove-old keys, then each row's controller, type and depth.
void loadEditSettings();
void saveEditSettings();

// The built-in defaults, as at program start.
void resetEditSettings();

}  // namespace duzidu
