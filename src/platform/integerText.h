// Numbers typed or stored as text, read leniently the way the C conversions read them.
#pragma once

#include <cstdint>
#include <string_view>

namespace duzidu {

// A decimal integer: leading white space and a sign accepted, reading stops at the first
// non-digit, 0 when there is no number. Saturates instead of overflowing.
int64_t fieldInteger(std::string_view text);

// true when the text is one or more digits 0-9 and nothing else.
bool allDigits(std::string_view text);

}  // namespace duzidu
