/*
 * Checks eventText, which writes an event's display name and parameter text into caller buffers of
 * eventNameSize and eventParamsSize bytes. textOf builds the event with makeEvent and fills both
 * buffers with guard bytes running eight past their sizes. It then calls eventText, frees the
 * event, and asserts that no guard byte changed and each string ends inside its size, so every
 * case also checks bounds. The cases cover each kind's format, the invalid marker for data that
 * does not fit its kind, cut dumps and texts, and events with no data.
 */
#include "events/eventText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>


namespace duzidu {
namespace {

struct Texts {
  std::string name;
  std::string params;
};

// Runs eventText on an event over `data`, in buffers with guard bytes behind their sizes.
Texts textOf(uint8_t status, uint8_t metaType, const std::vector<uint8_t>& data) {
  Event* made = makeEvent(0, 0, status, metaType, data.data(), static_cast<uint32_t>(data.size()));
  const Event& event = *made;
  // A byte past the sizes still holding this value shows eventText stayed within the sizes it was
  // given.
  constexpr char guard = 0x5A;
  char name[eventNameSize + 8];
  char params[eventParamsSize + 8];
  std::memset(name, guard, sizeof name);
  std::memset(params, guard, sizeof params);
  eventText(event, name, params);
  // Freed before the buffers are read, so everything eventText wrote must already sit in the local
  // arrays.
  freeEvent(made);
  for (std::size_t i = eventNameSize; i < sizeof name; ++i) EXPECT_EQ(name[i], guard);
  for (std::size_t i = eventParamsSize; i < sizeof params; ++i) EXPECT_EQ(params[i], guard);
  // Strictly less than the size leaves room for the terminator.
  EXPECT_LT(std::strlen(name), eventNameSize);
  EXPECT_LT(std::strlen(params), eventParamsSize);
  return {name, params};
}

// Repeats one byte as count groups of "XX ", matching the dump's trailing blank.
std::string hexPairs(uint8_t byte, int count) {
  static const char hex[] = "0123456789ABCDEF";
  std::string text;
  for (int i = 0; i < count; ++i) text += {hex[byte >> 4], hex[byte & 0xF], ' '};
  return text;
}

// Names carry a leading blank. Note 60 is "C 6" and note 0 is "C 1", with velocity right-aligned.
// Patches show from one with their General MIDI name. Pitch wheel 0x7F,0x7F is 127<<7|127 = 16383.
// Tempo 0x0F4240 = 1000000 microseconds gives 60bpm, and 1 gives 60000000bpm. A denominator is
// shown as a number up to 2^31 and as "2^32" beyond. Key 0xFE is -2, B-Flat. SMPTE's first byte
// 0x60 shows whole as 96.
TEST(EventText, EveryKind) {
  struct Case {
    uint8_t status;
    uint8_t metaType;
    std::vector<uint8_t> data;
    const char* name;
    const char* params;
  };
  const Case cases[] = {
      {0x90, 0, {60, 100}, " Note On", " C 6   100"},
      {0x93, 0, {60, 100, 0x55}, " Note On", " C 6   100"},  // extra bytes are ignored
      {0x80, 0, {0, 0}, " Note Off", " C 1     0"},
      {0xA1, 0, {61, 32}, " Aftertouch", " C#6    32"},
      {0xB0, 0, {7, 100}, " Controller", "7   - Volume 100"},
      {0xB0, 0, {2, 5}, " Controller", "2   5"},
      {0xC0, 0, {0}, " Patch", "  1  -  Acoustic Grand Piano"},
      {0xCF, 0, {127}, " Patch", "128  -  Gunshot"},
      {0xD0, 0, {127}, " Pressure", " 127"},
      {0xE0, 0, {0x00, 0x40}, " Pitch Wheel", "  8192"},
      {0xE0, 0, {0x7F, 0x7F}, " Pitch Wheel", " 16383"},
      {0xF0, 0, {0x7E, 0x7F, 0xF7}, " SysEx", " F0 7E 7F F7 "},
      {0xF7, 0, {0x43}, " SysEx Cont.", " F7 43 "},
      {0xF0, 0, {}, " SysEx", " F0 "},
      {0xFF, 0x00, {0x00, 0x01}, " Seq Number", "     1"},
      {0xFF, 0x00, {0xFF, 0xFF}, " Seq Number", " 65535"},
      {0xFF, 0x01, {}, " Text", " "},
      {0xFF, 0x02, {'(', 'c', ')'}, " Copyright", " (c)"},
      {0xFF, 0x03, {'P', 'i', 'a', 'n', 'o'}, " Track Name", " Piano"},
      {0xFF, 0x04, {'S'}, " Instrument Name", " S"},
      {0xFF, 0x05, {'l', 'a', 0, 'l', 'a'}, " Lyric", " la"},  // a zero byte ends the text
      {0xFF, 0x06, {0xE9}, " Marker", " \xE9"},                // bytes as stored
      {0xFF, 0x07, {'G', 'o'}, " Cue Point", " Go"},
      {0xFF, 0x21, {0}, " Port", "   1"},
      {0xFF, 0x21, {255}, " Port", " 256"},
      {0xFF, 0x51, {0x07, 0xA1, 0x20}, " Tempo", " 120bpm"},
      {0xFF, 0x51, {0x0F, 0x42, 0x40}, " Tempo", " 60bpm"},
      {0xFF, 0x51, {0x00, 0x00, 0x01}, " Tempo", " 60000000bpm"},
      {0xFF, 0x58, {6, 3, 24, 8}, " Time Signature", " 6/8 24/8"},
      {0xFF, 0x58, {4, 0, 24, 8}, " Time Signature", " 4/1 24/8"},
      {0xFF, 0x58, {4, 31, 24, 8}, " Time Signature", " 4/2147483648 24/8"},
      {0xFF, 0x58, {4, 32, 24, 8}, " Time Signature", " 4/2^32 24/8"},
      {0xFF, 0x58, {255, 255, 255, 255}, " Time Signature", " 255/2^255 255/255"},
      {0xFF, 0x59, {0xFE, 1}, " Key Signature", " 2 Flats  (B-Flat) minor"},
      {0xFF, 0x59, {0, 0}, " Key Signature", " C major"},
      {0xFF, 0x59, {0xF9, 0}, " Key Signature", " 7 Flats  (C-Flat) major"},
      {0xFF, 0x59, {7, 1}, " Key Signature", " 7 Sharps (C-Sharp) minor"},
      {0xFF, 0x54, {0x60, 1, 2, 3, 4}, " SMPTE Offset", " 96:01:02.03/04"},
      {0xFF, 0x7F, {}, " Proprietary", ""},
      {0xFF, 0x7F, {0x00, 0x41}, " Proprietary", "00 41 "},
      {0xFF, 0x20, {1}, " Unknown Meta", " 0x20"},
      {0xFF, 0x0A, {}, " Unknown Meta", " 0xA"},
      {0xFF, 0x2F, {}, " Unknown Meta", " 0x2F"},
      {0xF1, 0, {}, " Unknown Status", " 0xF1"},
      {0x12, 0, {}, " Unknown Status", " 0x12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << "/" << int(c.metaType));
    Texts texts = textOf(c.status, c.metaType, c.data);
    EXPECT_EQ(texts.name, c.name);
    EXPECT_EQ(texts.params, c.params);
  }
}

TEST(EventText, DataThatDoesNotFitItsKindIsInvalid) {
  struct Case {
    uint8_t status;
    uint8_t metaType;
    std::vector<uint8_t> data;
    const char* name;
  };
  const Case cases[] = {
      {0x90, 0, {60}, " Note On"},
      {0x80, 0, {60, 0x80}, " Note Off"},
      {0xA0, 0, {0x80, 1}, " Aftertouch"},
      {0xB0, 0, {}, " Controller"},
      {0xB0, 0, {0x80, 0}, " Controller"},
      {0xC0, 0, {}, " Patch"},
      {0xC0, 0, {0x80}, " Patch"},
      {0xD0, 0, {0xFF}, " Pressure"},
      {0xE0, 0, {0, 0x80}, " Pitch Wheel"},
      {0xFF, 0x00, {1}, " Seq Number"},
      {0xFF, 0x21, {}, " Port"},
      {0xFF, 0x51, {0, 0, 0}, " Tempo"},
      {0xFF, 0x51, {7, 0xA1}, " Tempo"},
      {0xFF, 0x58, {4, 2, 24}, " Time Signature"},
      {0xFF, 0x59, {0x08, 0}, " Key Signature"},
      {0xFF, 0x59, {0xF8, 0}, " Key Signature"},
      {0xFF, 0x59, {0, 2}, " Key Signature"},
      {0xFF, 0x59, {0}, " Key Signature"},
      {0xFF, 0x54, {0x60, 1, 2, 3}, " SMPTE Offset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.status) << "/" << int(c.metaType));
    Texts texts = textOf(c.status, c.metaType, c.data);
    EXPECT_EQ(texts.name, c.name);
    EXPECT_EQ(texts.params, " ??? Invalid ???");
  }
}

// A SysEx dump shows its status byte, then at most 51 data bytes. Proprietary has no status prefix
// and shows 52. One byte more than fits adds "...", even for 100000 bytes.
TEST(EventText, ByteDumpStopsNearTheBufferEnd) {
  struct Case {
    uint8_t status;
    uint8_t metaType;
    int bytes;
    std::string params;
  };
  const Case cases[] = {
      {0xF0, 0, 51, " F0 " + hexPairs(0xAB, 51)},
      {0xF0, 0, 52, " F0 " + hexPairs(0xAB, 51) + "..."},
      {0xF7, 0, 60, " F7 " + hexPairs(0xAB, 51) + "..."},
      {0xFF, 0x7F, 52, hexPairs(0xAB, 52)},
      {0xFF, 0x7F, 53, hexPairs(0xAB, 52) + "..."},
      {0xF0, 0, 100000, " F0 " + hexPairs(0xAB, 51) + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::vector<uint8_t> data(c.bytes, 0xAB);
    EXPECT_EQ(textOf(c.status, c.metaType, data).params, c.params);
  }
  // The longest dump fills the buffer exactly.
  EXPECT_EQ(textOf(0xF0, 0, std::vector<uint8_t>(60, 1)).params.size(), eventParamsSize - 1);
}

// The text after the blank is cut at 158 bytes. In UTF-8, a character the cut would split is
// dropped whole: 157 'x' plus a two-byte character would end past 158, so 157 bytes show. A
// character ending exactly at 158 stays. When the text is not valid UTF-8, as in the cp866 case
// opening with a lone continuation byte, the cut stays at 158 even through what would be a UTF-8
// character.
TEST(EventText, LongTextsAreCutAfter158Bytes) {
  auto bytes = [](std::size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); };
  auto join = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::size_t shown;  // bytes after the leading blank
  };
  const Case cases[] = {
      {"ascii, 200 bytes", bytes(200, 'x'), 158},
      {"ascii, exactly 158", bytes(158, 'x'), 158},
      {"zero byte before the cut", join(bytes(100, 'x'), join(bytes(1, 0), bytes(99, 'y'))), 100},
      // UTF-8 whose cut would split a character loses that character whole.
      {"utf-8, 2-byte split", join(bytes(157, 'x'), {0xC3, 0xA9, 'z', 'z'}), 157},
      {"utf-8, 3-byte split", join(bytes(156, 'x'), {0xE2, 0x82, 0xAC, 'z'}), 156},
      {"utf-8, ends on the cut", join(bytes(156, 'x'), {0xC3, 0xA9, 'z'}), 158},
      // Legacy 8-bit text (code page 866 Cyrillic) is cut at 158 whatever its bytes look like.
      {"cp866", join(bytes(1, 0xAF), join(bytes(156, 'x'), {0xE0, 0xA0, 0xA0})), 158},
      {"latin-1 lead byte", join(bytes(157, 'x'), {0xE9, 'z'}), 158},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string params = textOf(0xFF, 0x06, c.data).params;
    ASSERT_EQ(params.size(), 1 + c.shown);
    EXPECT_EQ(params[0], ' ');
    // The kept bytes must equal the start of the data, so a cut only shortens and never alters
    // what it keeps.
    EXPECT_EQ(0, std::memcmp(params.data() + 1, c.data.data(), c.shown));
  }
}

// Sweeping all 256 values of each byte runs textOf's guard and terminator checks for every status
// and meta type. Each must still produce a non-empty name.
TEST(EventText, NoStatusOrMetaTypeReadsMissingData) {
  // No data at all (a null data pointer): every kind must answer from the length alone.
  for (int status = 0; status < 0x100; ++status) {
    Texts texts = textOf(static_cast<uint8_t>(status), 0, {});
    EXPECT_FALSE(texts.name.empty()) << status;
  }
  for (int type = 0; type < 0x100; ++type) {
    Texts texts = textOf(0xFF, static_cast<uint8_t>(type), {});
    EXPECT_FALSE(texts.name.empty()) << type;
  }
}

}  // namespace
}  // namespace duzidu
