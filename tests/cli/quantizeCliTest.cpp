// duzidu-cli edit … quantize: small songs through the tool, checked by their events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "noteSongFiles.h"
#include "support/cliRunner.h"

namespace duzidu::test {
namespace {

// One song and the command line to run on it; the refusal test reads only `expected[0]`, as a
// piece of text that stderr must contain.
struct QuantizeCase {
  const char* name;
  std::vector<NoteSpec> notes;
  // The numerator and the power of two of the denominator, as the cases below use {3, 2} for 3/4
  // and {6, 3} for 6/8.
  std::pair<int, int> signature;
  // Ticks of controller events; a value of 10 shows up as "cc 7 @10" in the results.
  std::vector<uint32_t> controllers;
  std::vector<std::string> words;
  std::vector<std::string> expected;  // channelEvents of the result
};

class QuantizeCli : public ::testing::Test {
 protected:
  // The song through `edit IN -o OUT WORDS...`; the exit code, and the result in `out`.
  int run(const QuantizeCase& c, Song& out, std::string* err = nullptr) {
    // Each call rebuilds in.mid, so the cases of one test share the directory without seeing each
    // other's input.
    Song in;
    buildNoteSong(in, c.notes, c.signature, c.controllers);
    EXPECT_TRUE(saveSongFile(dir.path("in.mid"), in));
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    // The words come after the file paths, so options such as --from and --thru can come before
    // the quantize word.
    args.insert(args.end(), c.words.begin(), c.words.end());
    CliResult result = runCli(args);
    if (err) *err = result.err;
    // The result is read only on success, so a refusal adds no load failure and leaves `out`
    // empty.
    if (result.exitCode == 0) {
      EXPECT_TRUE(loadSongFile(dir.path("out.mid"), out));
    }
    return result.exitCode;
  }

  // One directory for the whole test; out.mid from a successful case stays there for the next case
  // to overwrite.
  TempDir dir;
};

// Division 96: a 1/16 is 24 ticks, a 1/8 48, a beat 96, a 4/4 bar 384.
TEST_F(QuantizeCli, NotesMoveTowardTheGrid) {
  // Each expected list is a traced example: with --strength 50 and a 1/16 grid, the start 10 moves
  // half way to 0 and lands at 5, and its end keeps the length 40, so it lands at 45; with --swing
  // 50 on a 1/8 grid, the second eighth sits at 48 + 24 = 72, so 70 goes there rather than to 48.
  const QuantizeCase cases[] = {
      {"starts to 1/16, ends keep the length",
       {{10, 50, 60}, {100, 130, 62}}, {}, {}, {"quantize", "1/16"},
       {"on 60 @0", "off 60 @40", "on 62 @96", "off 62 @126"}},
      {"half strength goes half way",
       {{10, 50, 60}, {100, 130, 62}}, {}, {}, {"quantize", "1/16", "--strength", "50"},
       {"on 60 @5", "off 60 @45", "on 62 @98", "off 62 @128"}},
      {"strength 0 moves nothing",
       {{10, 50, 60}}, {}, {}, {"quantize", "1/16", "--strength", "0"},
       {"on 60 @10", "off 60 @50"}},
      {"straight 1/8: 70 is nearer 48 than 96",
       {{70, 80, 60}}, {}, {}, {"quantize", "1/8"}, {"on 60 @48", "off 60 @58"}},
      {"swing 50 puts every second 1/8 at 72",
       {{70, 80, 60}, {20, 30, 62}}, {}, {}, {"quantize", "1/8", "--swing", "50"},
       {"on 62 @0", "off 62 @10", "on 60 @72", "off 60 @82"}},
      {"swing 75 on 1/16: the second step at 42, the third still at 48",
       {{40, 44, 60}, {50, 54, 62}}, {}, {}, {"quantize", "1/16", "--swing", "75"},
       {"on 60 @42", "off 60 @46", "on 62 @48", "off 62 @52"}},
      {"triplet eighths are 32 ticks",
       {{30, 60, 60}, {70, 90, 62}}, {}, {}, {"quantize", "1/8t"},
       {"on 60 @32", "off 60 @62", "on 62 @64", "off 62 @84"}},
      {"dotted quarters are 144 ticks",
       {{150, 160, 60}}, {}, {}, {"quantize", "1/4."}, {"on 60 @144", "off 60 @154"}},
      {"ends too",
       {{10, 50, 60}}, {}, {}, {"quantize", "1/16", "--ends"}, {"on 60 @0", "off 60 @48"}},
      {"an end that would reach its start stays a tick after it",
       {{20, 26, 60}}, {}, {}, {"quantize", "1/16", "--ends"}, {"on 60 @24", "off 60 @25"}},
      {"lengths to whole grid steps, at least one",
       {{10, 50, 60}, {100, 110, 62}, {200, 330, 64}}, {}, {}, {"quantize", "1/8", "--lengths"},
       {"on 60 @0", "off 60 @48", "on 62 @96", "off 62 @144", "on 64 @192", "off 64 @336"}},
      {"a bar of 3/4 is 288 ticks: 170 goes to the second bar",
       {{170, 180, 60}}, {3, 2}, {}, {"quantize", "bar"}, {"on 60 @288", "off 60 @298"}},
      {"a bar of 4/4: 170 goes back to the first",
       {{170, 180, 60}}, {4, 2}, {}, {"quantize", "bar"}, {"on 60 @0", "off 60 @10"}},
      {"a beat of 6/8 is an eighth",
       {{30, 40, 60}}, {6, 3}, {}, {"quantize", "beat"}, {"on 60 @48", "off 60 @58"}},
      {"controllers stay unless asked for",
       {{10, 50, 60}}, {}, {10}, {"quantize", "1/16"},
       {"on 60 @0", "cc 7 @10", "off 60 @40"}},
      {"controllers move when asked for",
       {{10, 50, 60}}, {}, {10}, {"quantize", "1/16", "--controllers"},
       {"on 60 @0", "cc 7 @0", "off 60 @40"}},
      {"only the notes that start in the range",
       {{10, 50, 60}, {100, 130, 62}}, {}, {},
       {"--from", "t90", "--thru", "t200", "quantize", "1/16"},
       {"on 60 @10", "off 60 @50", "on 62 @96", "off 62 @126"}},
  };
  for (const QuantizeCase& c : cases) {
    // Names the case in any failure, since every case runs in one test.
    SCOPED_TRACE(c.name);
    Song out;
    // A failed run stops the loop; comparing the events of an unloaded song would only add noise.
    ASSERT_EQ(run(c, out), 0);
    EXPECT_EQ(channelEvents(out), c.expected);
  }
}

TEST_F(QuantizeCli, WrongWordsAreRefusedAndWriteNothing) {
  // With --ends and --lengths together, the refusal names the conflict ("only one") rather than
  // choosing one of the two.
  const QuantizeCase cases[] = {
      {"no such grid", {{10, 50, 60}}, {}, {}, {"quantize", "1/12"}, {"GRID"}},
      {"triplet bar", {{10, 50, 60}}, {}, {}, {"quantize", "bart"}, {"GRID"}},
      {"strength above 100", {{10, 50, 60}}, {}, {}, {"quantize", "1/8", "--strength", "101"},
       {"--strength"}},
      {"swing above 75", {{10, 50, 60}}, {}, {}, {"quantize", "1/8", "--swing", "80"},
       {"--swing"}},
      {"ends and lengths", {{10, 50, 60}}, {}, {}, {"quantize", "1/8", "--ends", "--lengths"},
       {"only one"}},
      {"no notes in the range", {{10, 50, 60}}, {}, {},
       {"--from", "t20", "--thru", "t40", "quantize", "1/8"}, {"no notes"}},
  };
  for (const QuantizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Song out;
    std::string err;
    // Only a nonzero code is required; the wording is checked on the next line.
    EXPECT_NE(run(c, out, &err), 0);
    EXPECT_NE(err.find(c.expected[0]), std::string::npos) << err;
    // No case here succeeds, so out.mid should never exist; a single case that wrote the file
    // would make every later case fail on this check.
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid")));
  }
}

}  // namespace
}  // namespace duzidu::test
