/*
 * Checks the controller, patch and key signature name tables: the layout of every controller
 * entry, a nonempty name for every patch, and a few entries by value.
 */
#include "model/vocabulary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace duzidu {
namespace {

TEST(Vocabulary, Tables) {
  // Runs over the 128 MIDI numbers, indexing both tables.
  for (int i = 0; i < 128; ++i) {
    // Each controller entry is its number, padded to four and followed by "- " when named.
    const std::string entry = controllerNames[i];
    const std::string number = std::to_string(i);
    ASSERT_EQ(entry.compare(0, number.size(), number), 0) << entry;
    if (entry.size() > number.size()) {
      // Named entries pad the number with spaces to column 4, so "10  - Pan" lines up with "123 -
      // All Notes Off".
      EXPECT_EQ(entry.find_first_not_of(' ', number.size()), 4u) << entry;
      EXPECT_EQ(entry.compare(4, 2, "- "), 0) << entry;
    }
    EXPECT_GT(std::strlen(patchNames[i]), 0u) << i;
  }
  EXPECT_STREQ(controllerNames[0], "0   - Bank Select");
  EXPECT_STREQ(controllerNames[10], "10  - Pan");
  EXPECT_STREQ(controllerNames[64], "64  - Sustain");
  EXPECT_STREQ(controllerNames[123], "123 - All Notes Off");
  // 127 has no name, so its entry is the bare number.
  EXPECT_STREQ(controllerNames[127], "127");
  EXPECT_STREQ(patchNames[44], "Tremelo Strings");
  EXPECT_STREQ(patchNames[87], "Lead 8 (bass + lead)");
  EXPECT_STREQ(patchNames[127], "Gunshot");
  // Key signatures run from flats to sharps with C at index 7.
  EXPECT_STREQ(keySignatureNames[6], "1 Flat   (F)");
  EXPECT_STREQ(keySignatureNames[7], "C");
  EXPECT_STREQ(keySignatureNames[13], "6 Sharps (F-Sharp)");
}

}  // namespace
}  // namespace duzidu
