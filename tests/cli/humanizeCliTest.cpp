// duzidu-cli edit … humanize: the same seed gives the same file, and no note leaves the song or
// loses its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "noteSongFiles.h"
#include "support/cliRunner.h"

namespace duzidu::test {
namespace {

class HumanizeCli : public ::testing::Test {
 protected:
  HumanizeCli() {
    // Repeated notes of one key, back to back and overlapping, from the song's first tick to
    // its last, and a note at full velocity.
    std::vector<NoteSpec> notes;
    for (uint32_t i = 0; i < 24; ++i) notes.push_back({i * 24, i * 24 + 24, 60, 64});
    notes.push_back({0, 300, 64, 127});
    notes.push_back({100, 400, 64, 1});
    notes.push_back({500, 576, 67, 100});
    buildNoteSong(song, notes);
    EXPECT_TRUE(saveSongFile(dir.path("in.mid"), song));
  }

  CliResult humanize(const std::string& out, const std::vector<std::string>& words) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path(out),
                                     "humanize"};
    args.insert(args.end(), words.begin(), words.end());
    return runCli(args);
  }

  // Each note as "key start length": what pairing finds in the song.
  static std::vector<std::string> pairs(const Song& s) {
    std::vector<std::string> out;
    for (const NoteSpan& n : pairNotes(s)) {
      const Event& on = *s.eventIndex[n.on];
      out.push_back(std::to_string(on.data()[0]) + " " + std::to_string(n.start) + " " +
                    (n.off == noteWithoutEnd ? "open" : std::to_string(n.end - n.start)));
    }
    return out;
  }
  static std::multiset<std::string> lengths(const Song& s) {
    std::multiset<std::string> out;
    for (const std::string& p : pairs(s)) {
      out.insert(p.substr(0, p.find(' ')) + " " + p.substr(p.rfind(' ') + 1));
    }
    return out;
  }

  TempDir dir;
  Song song;
};

TEST_F(HumanizeCli, TheSameSeedGivesTheSameFile) {
  ASSERT_EQ(humanize("a.mid", {"--time", "10", "--velocity", "20", "--seed", "7"}).exitCode, 0);
  ASSERT_EQ(humanize("b.mid", {"--seed", "7", "--velocity", "20", "--time", "10"}).exitCode, 0);
  ASSERT_EQ(humanize("c.mid", {"--time", "10", "--velocity", "20", "--seed", "8"}).exitCode, 0);
  ASSERT_EQ(humanize("d.mid", {"--time", "10", "--velocity", "20"}).exitCode, 0);
  ASSERT_EQ(humanize("e.mid", {"--time", "10", "--velocity", "20", "--seed", "1"}).exitCode, 0);
  EXPECT_EQ(readFile(dir.path("a.mid")), readFile(dir.path("b.mid")));
  EXPECT_NE(readFile(dir.path("a.mid")), readFile(dir.path("c.mid")));
  EXPECT_NE(readFile(dir.path("a.mid")), readFile(dir.path("in.mid")));
  EXPECT_EQ(readFile(dir.path("d.mid")), readFile(dir.path("e.mid")));  // the seed is 1 unless given
}

// Fault guarded: a note moved past its neighbour of the same key, or before tick 0, or past the
// song's end, would change which end closes which note.
TEST_F(HumanizeCli, NotesStayInTheSongWithTheirEnds) {
  const uint32_t songEnd = songEndTick(song);
  for (const char* seed : {"1", "2", "3", "4", "5", "6"}) {
    SCOPED_TRACE(seed);
    ASSERT_EQ(humanize("out.mid", {"--time", "200", "--velocity", "127", "--seed", seed})
                  .exitCode,
              0);
    Song out;
    ASSERT_TRUE(loadSongFile(dir.path("out.mid"), out));
    EXPECT_EQ(lengths(out), lengths(song));
    EXPECT_LE(songEndTick(out), songEnd);
    for (const Event* e = out.firstEvent; e; e = e->next()) {
      EXPECT_LE(e->tick, songEnd);
      if (isNoteStart(*e)) {
        EXPECT_GE(noteVelocity(*e), 1);
      }
    }
  }
}

TEST_F(HumanizeCli, OffsetsStayWithinTheirRanges) {
  // Notes too far apart to pass each other, so they keep their order.
  std::vector<NoteSpec> notes;
  for (uint32_t i = 0; i < 16; ++i) notes.push_back({20 + i * 50, 40 + i * 50, 40 + int(i), 64});
  buildNoteSong(song, notes);
  ASSERT_TRUE(saveSongFile(dir.path("in.mid"), song));
  ASSERT_EQ(humanize("out.mid", {"--time", "5", "--velocity", "3", "--seed", "99"}).exitCode, 0);
  Song out;
  ASSERT_TRUE(loadSongFile(dir.path("out.mid"), out));
  std::vector<NoteSpan> before = pairNotes(song);
  std::vector<NoteSpan> after = pairNotes(out);
  ASSERT_EQ(before.size(), after.size());
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    const int shift = int(after[i].start) - int(before[i].start);
    EXPECT_LE(std::abs(shift), 5);
    EXPECT_EQ(after[i].end - after[i].start, before[i].end - before[i].start);
    const int change = int(noteVelocity(*out.eventIndex[after[i].on])) -
                       int(noteVelocity(*song.eventIndex[before[i].on]));
    EXPECT_LE(std::abs(change), 3);
    moved += shift != 0;
  }
  EXPECT_GT(moved, 0);
}

TEST_F(HumanizeCli, WrongWordsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"--time", "0", "--velocity", "0"}, {"--velocity", "128"}, {"--time", "-1"},
      {"--seed", "x", "--time", "3"}, {"--jitter", "3"}};
  for (const auto& words : cases) {
    CliResult result = humanize("out.mid", words);
    EXPECT_NE(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid")));
  }
}

}  // namespace
}  // namespace duzidu::test
