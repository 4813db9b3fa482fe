/*
 * Tests how profile numbers are parsed and how reads and writes go through the profile that
 * setProfile installs, here a MemoryProfile kept in memory.
 */
#include "platform/profile.h"

#include <gtest/gtest.h>

namespace duzidu {
namespace {

TEST(Profile, NumbersReadTheirLeadingDigitsOfFifteenCharacters) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"42", 42},        {"-7", -7},          {"  12abc", 12}, {"abc", 0},
               {"", 0},           {"+5", 5},           {"1", 1},
               {"000000000000000123", 0},  // the digits past the 15th are not seen
               {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1}};
  // Only the first 15 characters are read, so leading zeros can use them all up; values beyond int
  // clamp to its limits.
  for (const Case& c : cases) EXPECT_EQ(parseProfileInt(c.text), c.value) << c.text;
}

TEST(Profile, AbsentKeyLeavesTheDefault) {
  MemoryProfile memory;
  setProfile(&memory);
  int value = 17;
  // A failed read leaves value untouched, so the caller's default stands.
  EXPECT_FALSE(readProfileInt(profileAppMidi, "UseExtPlayer", value));
  EXPECT_EQ(value, 17);
  EXPECT_TRUE(writeProfileInt(profileAppMidi, "UseExtPlayer", -3));
  EXPECT_TRUE(readProfileInt(profileAppMidi, "UseExtPlayer", value));
  EXPECT_EQ(value, -3);
  // Each application has its own keys.
  EXPECT_FALSE(readProfileInt(profileAppEditor, "UseExtPlayer", value));  // other application
  std::string text;
  EXPECT_TRUE(profile().read(profileAppMidi, "UseExtPlayer", text));
  EXPECT_EQ(text, "-3");
  setProfile(nullptr);
  // With the profile set to null, profile() still answers, but finds nothing.
  EXPECT_FALSE(profile().read(profileAppMidi, "UseExtPlayer", text));
}

}  // namespace
}  // namespace duzidu
