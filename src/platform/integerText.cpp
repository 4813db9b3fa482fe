/*
 * Parses typed or stored integers the lenient C way, with saturation instead of overflow.
 */
#include "platform/integerText.h"

#include <limits>

namespace duzidu {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int64_t fieldInteger(std::string_view text) {
  size_t i = 0;
  // Positions past the end read as '\0', so every loop stops there without its own bounds check.
  auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
  while (at(i) == ' ' || (at(i) >= '\t' && at(i) <= '\r')) ++i;
  bool negative = false;
  if (at(i) == '+' || at(i) == '-') negative = at(i++) == '-';
  constexpr int64_t limit = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; isDigit(at(i)); ++i) {
    int digit = at(i) - '0';
    // Saturates when value*10+digit would exceed the maximum; once at the limit it stays there,
    // and a negative overflow returns -max rather than the int64 minimum.
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  return negative ? -value : value;
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!isDigit(c)) return false;
  return true;
}

}  // namespace duzidu
