/*
 * Checks the Event dialog's three conversions between an event and its fields. eventTypeOf picks a
 * row of eventTypes from the status and meta bytes. parameterText renders an event's data as the
 * text a field of a given ParmKind shows. parseParameter turns typed text back into data bytes.
 * The parse test starts from an empty event made by newEvent(0) and applies the row's parm1 then
 * parm2 parser, keeping the pointer each call returns. It then compares the bytes in hex and frees
 * that final pointer.
 */
#include "events/eventDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/eventDialogFixture.h"

namespace duzidu {
namespace {

using test::LooseEvent;
using test::typeNamed;

// Joins the data bytes as upper-case hex pairs separated by single blanks, with no leading or
// trailing blank, so {0x3C, 0x64} gives "3C 64" and a length of 0 gives an empty string.
std::string hex(const Event& e) {
  std::string out;
  // Four bytes hold the widest piece: a blank, two hex digits and the terminating zero.
  char pair[4];
  for (uint32_t i = 0; i < e.length; ++i) {
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", e.data()[i]);
    out += pair;
  }
  return out;
}

// Only status and meta matter here, and for statuses other than 0xFF the meta byte is 0 and
// unused. The channel nibble is ignored, so 0x93 is Note On. 0xF1 and meta 0x20 both fall on the
// SysEx row.
TEST(EventDialogTypes, TypeFoundForAnEvent) {
  struct Case {
    uint8_t status, meta;
    const char* type;
  } cases[] = {
      {0x93, 0, "Note On"},       {0x80, 0, "Note Off"},     {0xEF, 0, "Pitch Wheel"},
      {0xF0, 0, "SysEx"},         {0xF7, 0, "SysEx cont."},  {0xF1, 0, "SysEx"},
      {0xFF, 0x20, "SysEx"},      {0xFF, 0x51, "Tempo"},     {0xFF, 0x03, "Track Name"},
      {0xFF, 0x7F, "Proprietary"}, {0xFF, 0x00, "Sequence Number"},
  };
  for (const Case& c : cases) {
    LooseEvent event(c.status, c.meta, {});
    // Status and meta are streamed in hex so a failing case names itself.
    EXPECT_EQ(eventTypes[eventTypeOf(*event.e)].text, std::string(c.type))
        << std::hex << int(c.status) << " " << int(c.meta);
  }
}

// Expected texts keep their blanks exactly. Tempo {0x07,0xA1,0x20} is 500000 microseconds per
// quarter, and 60000000/500000 = 120. Pitch Wheel {0x00,0x40} is 0x40<<7 = 8192. Number16 {1,2} is
// 1*256+2 = 258. Patch 0x85 keeps its low seven bits, 5, shown from one as 6. SecondByte 0xE4
// masks to 100. Key 0xFE is -2, two flats. A kind whose bytes are missing shows a single blank.
TEST(EventDialogFieldText, TextFromTheEditedEvent) {
  std::vector<uint8_t> sixty(60, 0x41);
  std::string twoHundred(200, 'x');
  struct Case {
    uint8_t status, meta;
    std::vector<uint8_t> data;
    ParmKind kind;
    std::string text;
  } cases[] = {
      {0x90, 0, {60, 100}, ParmKind::Note, "C 6 "},
      {0x90, 0, {60, 0xE4}, ParmKind::SecondByte, "100"},
      {0x90, 0, {60}, ParmKind::SecondByte, " "},
      {0xC0, 0, {0x85}, ParmKind::Patch, "6"},
      {0xE0, 0, {0x00, 0x40}, ParmKind::FourteenBit, "8192"},
      {0xFF, 0x00, {1, 2}, ParmKind::Number16, "258"},
      {0xFF, 0x01, {}, ParmKind::Text, " "},
      {0xFF, 0x01, {'h', 'i'}, ParmKind::Text, "hi"},
      {0xFF, 0x7F, {}, ParmKind::HexBytes, ""},
      {0xF0, 0, {0x7E, 0x0A, 0xF7}, ParmKind::HexBytes, "7E 0A F7 "},
      {0xFF, 0x21, {0}, ParmKind::Port, "1"},
      {0xFF, 0x51, {0x07, 0xA1, 0x20}, ParmKind::Tempo, "120"},
      {0xFF, 0x51, {0, 0, 0}, ParmKind::Tempo, " "},
      {0xFF, 0x59, {0xFE, 1}, ParmKind::Key, "2 Flats "},
      {0xFF, 0x59, {0, 1}, ParmKind::Key, "C"},
      {0xFF, 0x59, {8, 0}, ParmKind::Key, " "},
      {0xFF, 0x59, {}, ParmKind::Key, " "},  // its first byte was read though it had none
      {0xFF, 0x59, {8, 1}, ParmKind::KeyMode, "minor"},
      {0xFF, 0x58, {6, 3, 24, 8}, ParmKind::TimeSignature, "6/8"},
      {0xFF, 0x58, {6, 40, 24, 8}, ParmKind::TimeSignature, "6/2^40"},
      {0xFF, 0x58, {6, 3, 24, 8}, ParmKind::Metronome, "24/8"},
      {0xFF, 0x58, {6, 3}, ParmKind::Metronome, " "},
      {0xFF, 0x54, {1, 2, 3, 25, 10}, ParmKind::SmpteTime, "01:02:03"},
      {0xFF, 0x54, {1, 2, 3, 25, 10}, ParmKind::SmpteFrames, "25/10"},
  };
  for (const Case& c : cases) {
    LooseEvent event(c.status, c.meta, c.data);
    EXPECT_EQ(parameterText(c.kind, *event.e), c.text)
        << std::hex << int(c.status) << " " << int(c.meta) << " kind " << int(c.kind);
  }

  LooseEvent sysEx(0xF0, 0, sixty);
  // Each shown byte takes three characters, a hex pair and a blank, so 52 bytes give 156.
  EXPECT_EQ(parameterText(ParmKind::HexBytes, *sysEx.e).size(), 52u * 3);  // 52 of 60 bytes fit
  LooseEvent text(0xFF, 0x01, std::vector<uint8_t>(twoHundred.begin(), twoHundred.end()));
  // Text fields show at most the first 158 bytes.
  EXPECT_EQ(parameterText(ParmKind::Text, *text.e), twoHundred.substr(0, 158));
}

// Typed values are clamped or masked rather than refused. Patch 0 and 1 both give 00. Port counts
// from one, so 256 gives FF. An empty, negative or over-large Tempo falls back to 07 A1 20 (120
// bpm), and 60 bpm gives 1000000 = 0F 42 40. A denominator of 3 stores exponent 1, and a huge one
// stops at 8. SMPTE "90" is 0:01:30, so 00 01 1E. In SysEx text a non-hex "g" is dropped and a
// lone "1" gives 01.
TEST(EventDialogParse, TypedFieldsIntoDataBytes) {
  struct Case {
    const char* type;
    const char* parm1;
    const char* parm2;
    const char* data;
  } cases[] = {
      {"Note On", "C 6", "100", "3C 64"},
      {"Note On", "G#11", "228", "00 64"},  // 128 and 228 keep their low seven bits
      {"Aftertouch", "c#1", "-1", "01 7F"},
      {"Controller", "200", "64", "48 40"},
      {"Patch", "0", "", "00"},
      {"Patch", "1", "", "00"},
      {"Patch", "128", "", "7F"},
      {"Pressure", "abc", "", "00"},
      {"Pitch Wheel", "8192", "", "00 40"},
      {"Pitch Wheel", "16383", "", "7F 7F"},
      {"SysEx", "F0 7e 7F09,1 g F7", "", "F0 7E 09 01 F7"},  // a long run keeps its low byte
      {"SysEx cont.", "xyz; -", "", ""},
      {"Sequence Number", "258", "", "01 02"},
      {"Text", "Hello", "", "48 65 6C 6C 6F"},
      {"Text", "", "", ""},
      {"Port", "1", "", "00"},
      {"Port", "0", "", "00"},
      {"Port", "256", "", "FF"},
      {"Tempo", "0", "", "07 A1 20"},
      {"Tempo", "", "", "07 A1 20"},
      {"Tempo", "-5", "", "07 A1 20"},
      {"Tempo", "60000001", "", "07 A1 20"},
      {"Tempo", "60", "", "0F 42 40"},
      {"Key Signature", "C", "minor", "00 01"},
      {"Key Signature", "3 Flats", "major", "FD 00"},
      {"Key Signature", "2 sharps", "MINOR", "02 01"},
      {"Key Signature", "9 Sharps", "x", "00 00"},
      {"Key Signature", "4", "", "00 00"},
      {"Time Signature", "6/8", "24/8", "06 03 18 08"},
      {"Time Signature", "3/3", "", "03 01 00 00"},
      {"Time Signature", "4/100000", "", "04 08 00 00"},
      {"Time Signature", "5", "", "05 00 00 00"},
      {"SMPTE Offset", "01:02:03", "25/10", "01 02 03 19 0A"},
      {"SMPTE Offset", "90", "30", "00 01 1E 1E 00"},
  };
  for (const Case& c : cases) {
    const EventType& type = eventTypes[typeNamed(c.type)];
    // e is reassigned after each parse and only the last pointer is freed, so a parser that hands
    // back a different event is handled.
    Event* e = newEvent(0);
    e = parseParameter(type.parm1, c.parm1, e);
    e = parseParameter(type.parm2, c.parm2, e);
    // A null stops this case before hex or freeEvent can touch it.
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hex(*e), c.data) << c.type << " '" << c.parm1 << "' '" << c.parm2 << "'";
    freeEvent(e);
  }
}

}  // namespace
}  // namespace duzidu
