/*
 * Checks fieldInteger, which reads a leading integer as the C conversion does, and allDigits,
 * which accepts only an unbroken run of one or more digits.
 */
#include "platform/integerText.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace duzidu {
namespace {

TEST(IntegerText, FieldIntegerReadsLikeTheCConversion) {
  EXPECT_EQ(fieldInteger("  42abc"), 42);
  EXPECT_EQ(fieldInteger("-7"), -7);
  EXPECT_EQ(fieldInteger("+3"), 3);
  EXPECT_EQ(fieldInteger("x1"), 0);
  EXPECT_EQ(fieldInteger(""), 0);
  // Too many digits saturate at INT64_MAX.
  EXPECT_EQ(fieldInteger("99999999999999999999999"), INT64_MAX);  // no overflow
}

TEST(IntegerText, AllDigitsWantsAtLeastOneDigitAndNothingElse) {
  EXPECT_TRUE(allDigits("0"));
  EXPECT_TRUE(allDigits("0123456789"));
  // Signs, spaces and a decimal point each fail.
  for (const char* text : {"", "+1", "-1", " 1", "1 ", "1a", "1.5"})
    EXPECT_FALSE(allDigits(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace duzidu
