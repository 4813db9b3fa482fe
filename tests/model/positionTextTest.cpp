/*
 * Table-driven checks of the text forms for bar:beat:tick positions, clock times, note names,
 * values, patches and controller names, including inputs outside the normal ranges. Each formatter
 * writes into a caller buffer of its named size and returns that buffer, so calls nest inside the
 * checks. The last two tests read formatted text back to the same value, and feed 400-digit
 * numbers to every parser.
 */
#include "model/positionText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace duzidu {
namespace {

TEST(PositionText, FormatPosition) {
  struct Case {
    MusicalTime position;
    const char* text;
  };
  const Case cases[] = {
      {{}, "   1:01:0000"},
      {{2, 3, 45}, "   3:04:0045"},
      {{9999, 0, 0}, "10000:01:0000"},  // wider than 4, not cut
      {{0, 0, 9600}, "   1:01:9600"},   // a tick past 13 bits is not cut either
      {{UINT32_MAX, UINT32_MAX, UINT32_MAX}, "4294967296:4294967296:4294967295"},
  };
  for (const Case& c : cases) {
    char buffer[positionTextSize];
    EXPECT_STREQ(formatPosition(c.position, buffer), c.text);
  }
}

TEST(PositionText, FormatTime) {
  struct Case {
    uint32_t ms;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00:00.000"},
      {3723004, "01:02:03.004"},
      {360000000, "100:00:00.000"},
      {UINT32_MAX, "1193:02:47.295"},
  };
  for (const Case& c : cases) {
    char buffer[timeTextSize];
    EXPECT_STREQ(formatTime(c.ms, buffer), c.text) << c.ms;
  }
}

TEST(PositionText, FormatNoteName) {
  struct Case {
    uint8_t note;
    const char* text;
  };
  const Case cases[] = {
      {0, "C 1 "},  {1, "C#1 "},   {4, "E 1 "},   {11, "B 1 "},   {60, "C 6 "},
      {106, "A#9 "}, {108, "C 10"}, {127, "G 11"}, {255, "D#22"},  // out of MIDI range: still 4
  };
  for (const Case& c : cases) {
    char buffer[noteNameSize];
    EXPECT_STREQ(formatNoteName(c.note, buffer), c.text) << int(c.note);
  }
}

TEST(PositionText, FormatValues) {
  char buffer[valueTextSize];
  EXPECT_STREQ(formatValue(0, buffer), "  0");
  EXPECT_STREQ(formatValue(127, buffer), "127");
  // Values from 128 up show as a dash; the plus-one form shows 0 to 127 as 1 to 128.
  EXPECT_STREQ(formatValue(128, buffer), " - ");
  EXPECT_STREQ(formatValuePlusOne(0, buffer), "  1");
  EXPECT_STREQ(formatValuePlusOne(127, buffer), "128");
  EXPECT_STREQ(formatValuePlusOne(255, buffer), " - ");
}

TEST(PositionText, FormatPatchAndControllerName) {
  char patch[patchTextSize];
  // The first argument is shown plus one, with its name; the second is shown as is, or as a dash
  // for 255. A first argument of 128 gives a dash and no name.
  EXPECT_STREQ(formatPatch(0, 255, patch), "  1  -  Acoustic Grand Piano");
  EXPECT_STREQ(formatPatch(127, 0, patch), "128   0 Gunshot");
  EXPECT_STREQ(formatPatch(128, 5, patch), " -    5 ");  // no program, no name
  EXPECT_STREQ(formatPatch(24, 127, patch), " 25 127 Acoustic Guitar (nylon)");  // longest

  char controller[controllerTextSize];
  EXPECT_STREQ(formatControllerName(7, controller), "7   - Volume");
  // Only the low 7 bits pick the controller. A number with no name gives the number alone.
  EXPECT_STREQ(formatControllerName(0x87, controller), "7   - Volume");  // low 7 bits only
  EXPECT_STREQ(formatControllerName(121, controller), "121 - Reset All Controllers");
  EXPECT_STREQ(formatControllerName(2, controller), "2");
}

TEST(PositionText, ParsePosition) {
  struct Case {
    const char* text;
    MusicalTime position;
  };
  const Case cases[] = {
      {"   1:01:0000", MusicalTime{}},
      {"5", MusicalTime{0, 0, 5}},
      {"2:5", MusicalTime{0, 1, 5}},
      {"3:2:5", MusicalTime{2, 1, 5}},
      {"0:0:7", MusicalTime{0, 0, 7}},  // bar and beat 0 are taken as 1
      {"1:1:7", MusicalTime{0, 0, 7}},
      {"1:1:9000", MusicalTime{0, 0, 9000}},
      {"1:40:0", MusicalTime{0, 39, 0}},
      {"2: 5:3", MusicalTime{0, 1, 5}},  // a blank after a separator ends the form
      {"", MusicalTime{}},
      {"bar", MusicalTime{}},
      {"7x:3", MusicalTime{0, 0, 7}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parsePosition(c.text), c.position) << '"' << c.text << '"';
  }
}

TEST(PositionText, ParseTime) {
  struct Case {
    const char* text;
    uint32_t ms;
  };
  const Case cases[] = {
      {"1:30", 90000},       {"1.5", 1500},        {"0:00:01.25", 1250}, {"", 0},
      {"  7", 7000},         {"2.", 2000},         {".5", 500},          {".05", 50},
      {".125", 125},         {".1239", 123},       {".5 ", 50},  // every character counts
      {"1:30.5", 90500},     {"1:02:03.004", 3723004},
      {"1:2:3:4", 3723000},  {"x", 0},             {"12abc", 12000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseTime(c.text), c.ms) << '"' << c.text << '"';
  }
}

TEST(PositionText, ParseNoteName) {
  struct Case {
    const char* text;
    int32_t note;
  };
  const Case cases[] = {
      {"C6", 60},   {"c 6", 60}, {"C-6", 60},  {"Bb3", 35},  // letters after the note are skipped
      {"C#", -11},  // no octave after the sharp: octave 0
      {"H2", 0},    {"g11", 127}, {"", 0},      {"C", 0},   {"123", 0},
      {"C0", -12},  {"  a#2", 22}, {"G12", 139},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseNoteName(c.text), c.note) << '"' << c.text << '"';
  }
}

TEST(PositionText, ParsePair) {
  struct Case {
    const char* text;
    int32_t a;
    int32_t b;
  };
  const Case cases[] = {
      {"4/4", 4, 4}, {"3/8", 3, 8}, {"6", 6, 0}, {" 12", 12, 0}, {"", 0, 0}, {"x/3", 0, 0},
      {"6/ 8", 6, 8}, {"-3/2", -3, 0},  // only digits are skipped before the separator
  };
  for (const Case& c : cases) {
    NumberPair pair = parsePair(c.text);
    EXPECT_EQ(pair.a, c.a) << '"' << c.text << '"';
    EXPECT_EQ(pair.b, c.b) << '"' << c.text << '"';
  }
  // The text ends at a zero byte.
  EXPECT_EQ(parsePair(std::string_view("4\0/8", 4)).b, 0);
}

TEST(PositionText, FormattedTextsReadBack) {
  for (MusicalTime p : {MusicalTime{0, 0, 0}, MusicalTime{0, 0, 1}, MusicalTime{12, 3, 100},
                        MusicalTime{16383, 31, 8191}, MusicalTime{99998, 254, 131067},
                        MusicalTime{INT32_MAX, 0, 0}}) {
    char buffer[positionTextSize];
    EXPECT_EQ(parsePosition(formatPosition(p, buffer)), p) << buffer;
  }
  for (uint32_t ms : {0u, 999u, 59999u, 3723004u, 360000000u, UINT32_MAX}) {
    char buffer[timeTextSize];
    EXPECT_EQ(parseTime(formatTime(ms, buffer)), ms) << buffer;
  }
  for (int note = 0; note < 128; ++note) {
    char buffer[noteNameSize];
    // Every MIDI note from 0 to 127 must read back exactly.
    EXPECT_EQ(parseNoteName(formatNoteName(static_cast<uint8_t>(note), buffer)), note) << buffer;
  }
}

TEST(PositionText, HugeNumbersWrapWithoutFault) {
  // Far beyond 32 bits: the result is whatever wraps, but reading must stay defined.
  const std::string digits(400, '9');
  // The results are not checked; the test only requires that reading these digits ends without
  // fault.
  parsePosition(digits + ":" + digits + ":" + digits);
  parseTime(digits + ":" + digits + ":" + digits + "." + digits);
  parseNoteName("C" + digits);
  NumberPair pair = parsePair("4/" + digits);
  // The 4 is read before the overlong digits, so it comes through whole.
  EXPECT_EQ(pair.a, 4);
}

}  // namespace
}  // namespace duzidu
