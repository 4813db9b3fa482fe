#include "app/songWarningTexts.h"

#include <gtest/gtest.h>

namespace duzidu {
namespace {

// Fault: the last warning bit had no text, so a file with more than 32767 tracks made the Header
// panel build a string from a null pointer.
TEST(SongWarningTexts, EveryBitHasAText) {
  std::vector<std::string> lines = songWarningTexts((1u << songWarningCount) - 1);
  ASSERT_EQ(lines.size(), size_t(songWarningCount));
  for (const std::string& line : lines) EXPECT_FALSE(line.empty());
}

TEST(SongWarningTexts, DamagedTracksSayWhereAndHowMuchWasRead) {
  Song song;
  song.warnings = TruncatedTrack;
  song.damage = {{2, 21115, 1516}, {5, 90, 1}};
  EXPECT_EQ(trackDamageTexts(song),
            (std::vector<std::string>{"Track 2 ends early at byte 21115: 1,516 of its events were read.",
                                      "Track 5 ends early at byte 90: 1 of its events was read."}));
  std::vector<std::string> problems = songProblemTexts(song);
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[1], trackDamageTexts(song)[0]);
  EXPECT_EQ(songLoadWarning(song),
            "Track 2 ends early at byte 21115: 1,516 of its events were read.\n"
            "Track 5 ends early at byte 90: 1 of its events was read.\n"
            "The rest of those tracks could not be read; saving writes only what was read.");
  song.damage = {};
  EXPECT_EQ(songLoadWarning(song), "");
}

}  // namespace
}  // namespace duzidu
