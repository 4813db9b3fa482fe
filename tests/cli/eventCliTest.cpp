// duzidu-cli edit ... event: the Event dialog's Ok from the command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/byteBuilder.h"
#include "support/cliRunner.h"

namespace duzidu {
namespace {

using test::ByteBuilder;
using test::ev;
using test::runCli;


// Rows: 0 tempo 120 bpm, 1 Note On C 6 at tick 0, 2 Note Off at tick 96 (500 ms).
std::vector<uint8_t> songFile() {
  return ByteBuilder()
      .header(1, 2, 96)
      .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
      .track(ev({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}))
      .data();
}

class EventCli : public ::testing::Test {
 protected:
  void SetUp() override { test::writeFile(dir.path("in.mid"), songFile()); }
  test::CliResult edit(const std::vector<std::string>& operation) {
    std::vector<std::string> args = {"edit", dir.path("in.mid"), "-o", dir.path("out.mid")};
    args.insert(args.end(), operation.begin(), operation.end());
    return runCli(args);
  }
  std::string dumpOut() { return runCli({"dump", dir.path("out.mid")}).out; }

  test::TempDir dir;
};

TEST_F(EventCli, FieldsTypedOnTheCommandLine) {
  struct Case {
    std::vector<std::string> operation;
    std::string line;  // expected in the dump of the result
  } cases[] = {
      // The parameters the dialog shows for the edited event, read as the new type.
      {{"event", "1", "Controller"}, "1 0 0 1:01:0000 B0 00 3C64\n"},
      {{"event", "1", "1", "D 6", "90", "--channel", "10"}, "1 0 0 1:01:0000 99 00 3E5A\n"},
      {{"event", "1", "Text", "hello"}, "1 0 0 1:01:0000 FF 01 68656C6C6F\n"},
      {{"event", "0", "Tempo", "60"}, "1 96 1000 1:02:0000 80 00 3C00\n"},
      {{"event", "2", "Note Off", "--position", "1:3:0"}, "1 192 1000 1:03:0000 80 00 3C00\n"},
      {{"event", "2", "Note Off", "--time", "1"}, "1 192 1000 1:03:0000 80 00 3C00\n"},
      {{"event", "1", "Note On", "--track", "5"}, "5 0 0 1:01:0000 90 00 3C64\n"},
      // The lenient forms stay: a sharp note name, blanks around numbers, bar and beat 0.
      {{"event", "1", "Note On", "C#4", " 90 "}, "1 0 0 1:01:0000 90 00 255A\n"},
      {{"event", "2", "Note Off", "--position", "0:0:48"}, "1 48 250 1:01:0048 80 00 3C00\n"},
      // Bars past 16384 once wrapped: this landed in bar 1695.
      {{"event", "2", "Note Off", "--position", "99999:1:0"}, " 99999:01:0000 80 00 3C00\n"},
      // An operation name ends the parameter words.
      {{"event", "1", "Patch", "event", "2", "Note Off", "E 6"}, "1 96 500 1:02:0000 80 00 4000\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir.path("out.mid"));
    test::CliResult r = edit(c.operation);
    ASSERT_EQ(r.exitCode, 0) << c.operation[2] << ": " << r.err;
    EXPECT_NE(dumpOut().find(c.line), std::string::npos) << c.operation[2] << "\n" << dumpOut();
  }
}

TEST_F(EventCli, RefusedFieldsWriteNothing) {
  struct Case {
    std::vector<std::string> operation;
    std::string message;
    int exitCode = 1;
  } cases[] = {
      {{"event", "3", "Note On"}, "INDEX must lie in 0..2"},
      {{"event", "1", "Bogus"}, "TYPE must be an event type"},
      {{"event", "1", "23"}, "TYPE must be an event type"},
      {{"event", "1", "Note On", "--track", "-1"}, "Track must be a whole number from 0 to 32766."},
      {{"event", "1", "Note On", "--track", "32767"}, "Track must be a whole number from 0 to 32766."},
      // Once masked or replaced without a word: note 0, velocity 0 and 72, channel 3, bar 1700,
      // 6 and 18 bpm.
      {{"event", "1", "Note On", "60", "100"}, "Note must be a note name"},
      {{"event", "1", "Note On", "C 6", "x"}, "Velocity must be a whole number from 0 to 127."},
      {{"event", "1", "Note On", "C 6", "200"}, "Velocity must be a whole number from 0 to 127."},
      {{"event", "1", "Note On", "--channel", "99"}, "Channel must be a whole number from 1 to 16."},
      {{"event", "1", "Note On", "--position", "99999:99:9999"}, "MIDI Time must be BAR:BEAT:TICK"},
      {{"event", "0", "Tempo", "1"}, "Tempo must be a whole number from 4 to 60000000"},
      {{"event", "0", "Tempo", "3"}, "Tempo must be a whole number from 4 to 60000000"},
      {{"event", "1", "Tempo", "--channel", "3"}, "has no channel"},
      // A wrong command line, as for the global options.
      {{"event", "1", "Note On", "--track"}, "--track needs a value", 2},
      {{"event", "1", "Note On", "--colour", "red"}, "unknown option --colour", 2},
  };
  for (const Case& c : cases) {
    test::CliResult r = edit(c.operation);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path("out.mid"))) << c.message;
  }
}

}  // namespace
}  // namespace duzidu
