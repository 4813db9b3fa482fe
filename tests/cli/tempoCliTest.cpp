// duzidu-cli edit … tempo, and the event operation on a tempo: with --keep-time every other event
// sounds at the millisecond it did; without, it keeps its tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/timing.h"
#include "noteSongFiles.h"
#include "support/cliRunner.h"

namespace duzidu::test {
namespace {

// "tick@ms" of every event but the timing ones, in list order.
std::vector<std::string> timesOf(const Song& song) {
  std::vector<std::string> out;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (!e->isTimingMeta())
      out.push_back(std::to_string(e->tick) + "@" + std::to_string(e->timeMs));
  return out;
}

std::vector<std::string> tempos(const Song& song) {
  std::vector<std::string> out;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (isTempoEvent(*e))
      out.push_back(std::to_string(e->tick) + ":" +
                    std::to_string(e->data()[0] << 16 | e->data()[1] << 8 | e->data()[2]));
  return out;
}

class TempoCli : public ::testing::Test {
 protected:
  // Division 96 at 120 bpm (a beat is 500 ms), and 60 bpm from tick 192 when `slower`; notes
  // at ticks 0, 96, 200, 384 and 768, with their ends 20 ticks later.
  void makeSong(bool slower) {
    buildNoteSong(in, {{0, 20, 60}, {96, 116, 62}, {200, 220, 64}, {384, 404, 65},
                       {768, 788, 67}});
    if (slower) {
      addEvent(in, 192, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
      readySong(in);
    }
    ASSERT_TRUE(saveSongFile(dir.path("in.mid"), in));
  }
  bool edit(const std::vector<std::string>& words, Song& out) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    args.insert(args.end(), words.begin(), words.end());
    CliResult result = runCli(args);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.exitCode == 0 && loadSongFile(dir.path("out.mid"), out);
  }

  Song in;
  TempDir dir;
};

TEST_F(TempoCli, InsertKeepsTicksOrTimes) {
  struct Case {
    const char* name;
    bool slower;
    std::vector<std::string> words;
    std::vector<std::string> tempos;
    std::vector<std::string> times;  // of the notes' starts and ends
  };
  const Case cases[] = {
      {"insert 60 bpm at tick 192: the ticks stay, what follows plays slower", false,
       {"tempo", "t192", "60"}, {"0:500000", "192:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "200@1083", "220@1292", "384@3000", "404@3208",
        "768@7000", "788@7208"}},
      {"the same keeping time: what follows keeps its milliseconds", false,
       {"tempo", "t192", "60", "--keep-time"}, {"0:500000", "192:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "196@1042", "206@1146", "288@2000", "298@2104",
        "480@4000", "490@4104"}},
      {"a tempo at the position is replaced, not doubled", false,
       {"tempo", "1:1:0", "240"}, {"0:250000"},
       {"0@0", "20@52", "96@250", "116@302", "200@521", "220@573", "384@1000", "404@1052",
        "768@2000", "788@2052"}},
      {"delete: the ticks stay, what followed plays faster", true,
       {"tempo", "t192", "--delete"}, {"0:500000"},
       {"0@0", "20@104", "96@500", "116@604", "200@1042", "220@1146", "384@2000", "404@2104",
        "768@4000", "788@4104"}},
      {"delete keeping time: what followed keeps its milliseconds", true,
       {"tempo", "t192", "--delete", "--keep-time"}, {"0:500000"},
       {"0@0", "20@104", "96@500", "116@604", "208@1083", "248@1292", "576@3000", "616@3208",
        "1344@7000", "1384@7208"}},
      {"move with the event operation keeping time", true,
       {"event", "5", "Tempo", "--position", "3:1:0", "--keep-time"},
       {"0:500000", "768:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "208@1083", "248@1292", "576@3000", "616@3208",
        "1056@7000", "1076@7208"}},
      {"move with the event operation keeping bar and beat", true,
       {"event", "5", "Tempo", "--position", "3:1:0"},
       {"0:500000", "768:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "200@1042", "220@1146", "384@2000", "404@2104",
        "768@4000", "788@4208"}},
      {"a range delete takes the tempo with it: the later events play faster", true,
       {"--from", "t192", "--thru", "t288", "delete"}, {"0:500000"},
       {"0@0", "20@104", "96@500", "116@604", "288@1500", "308@1604", "672@3500",
        "692@3604"}},
      {"keeping time, they come earlier only by the deleted second", true,
       {"--from", "t192", "--thru", "t288", "delete", "--keep-time"}, {"0:500000"},
       {"0@0", "20@104", "96@500", "116@604", "384@2000", "424@2208", "1152@6000",
        "1192@6208"}},
      {"a slide of the tempo track alone moves the tempo past the notes", true,
       {"--tracks", "0", "--from", "t100", "--thru", "t196", "slide"},
       {"0:500000", "288:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "200@1042", "220@1146", "384@2500", "404@2708",
        "768@6500", "788@6708"}},
      {"keeping time, the notes stay where they sounded", true,
       {"--tracks", "0", "--from", "t100", "--thru", "t196", "slide", "--keep-time"},
       {"0:500000", "288:1000000"},
       {"0@0", "20@104", "96@500", "116@604", "208@1083", "248@1292", "432@3000", "452@3208",
        "816@7000", "836@7208"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    makeSong(c.slower);
    Song out;
    ASSERT_TRUE(edit(c.words, out));
    EXPECT_EQ(tempos(out), c.tempos);
    EXPECT_EQ(timesOf(out), c.times);
  }
}

TEST_F(TempoCli, WrongWordsAreRefused) {
  makeSong(false);
  const std::vector<std::vector<std::string>> cases = {
      {"tempo", "t192"}, {"tempo", "t192", "0"}, {"tempo", "t192", "2"},
      {"tempo", "t192", "1.2345"}, {"tempo", "t192", "x"}, {"tempo", "t100", "--delete"},
      {"tempo", "9:9:9:9", "60"}};
  for (const auto& words : cases) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    args.insert(args.end(), words.begin(), words.end());
    CliResult result = runCli(args);
    EXPECT_NE(result.exitCode, 0) << words.back();
    EXPECT_NE(result.err, "") << words.back();
  }
}

}  // namespace
}  // namespace duzidu::test
