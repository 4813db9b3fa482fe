#include "model/positionText.h"

#include <cstdio>
#include <cstring>

#include "platform/integerText.h"

namespace duzidu {

namespace {

constexpr char noteLetters[] = "CCDDEFFGGAAB";
constexpr char noteSigns[] = " # #  # # # ";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads typed text the way the C conversions do (leading white space and a sign accepted, stops
// at the first non-digit); numbers wrap to 32 bits, so no input is undefined.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  bool atEnd() const { return pos_ >= text_.size(); }
  void advance() { ++pos_; }
  std::size_t remaining() const { return text_.size() - pos_; }

  void skipBlanks() {
    while (peek() == ' ') ++pos_;
  }
  // Only digits: a sign or blank after a separator ends the recognised form there.
  void skipDigits() {
    while (isDigit(peek())) ++pos_;
  }
  // The number at the current point; does not move.
  int32_t number() const {
    return static_cast<int32_t>(static_cast<uint32_t>(fieldInteger(text_.substr(pos_))));
  }
  // Reads the number and steps over its digits.
  int32_t take() {
    int32_t value = number();
    skipDigits();
    return value;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// A bar or beat typed from 1; 0 is taken as 1.
uint32_t fromOne(int32_t typed) { return typed == 0 ? 0 : static_cast<uint32_t>(typed) - 1; }

// The fraction after a "." as milliseconds: every remaining character counts towards its length,
// so trailing characters shift the digits down (".5 " is 50 ms).
int32_t fraction(const TextReader& reader) {
  int32_t value = reader.number();
  std::size_t length = reader.remaining();
  if (length == 0) return 0;
  for (; length < 3; ++length) value *= 10;
  for (; length > 3 && value != 0; --length) value /= 10;
  return value;
}

}  // namespace

char* formatPosition(MusicalTime position, char* buffer) {
  std::snprintf(buffer, positionTextSize, "%4llu:%02llu:%04u", position.bar + 1ull,
                position.beat + 1ull, position.tick);
  return buffer;
}

char* formatTime(uint32_t ms, char* buffer) {
  std::snprintf(buffer, timeTextSize, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60,
                ms / 1000 % 60, ms % 1000);
  return buffer;
}

char* formatNoteName(uint8_t note, char* buffer) {
  unsigned octave = note / 12u + 1;
  buffer[0] = noteLetters[note % 12];
  buffer[1] = noteSigns[note % 12];
  if (octave < 10) {
    buffer[2] = static_cast<char>('0' + octave);
    buffer[3] = ' ';
  } else {
    // Two digits for every octave a byte can reach, not just 10 and 11.
    buffer[2] = static_cast<char>('0' + octave / 10);
    buffer[3] = static_cast<char>('0' + octave % 10);
  }
  buffer[4] = '\0';
  return buffer;
}

char* formatValue(uint8_t value, char* buffer) {
  if (value >= 128) {
    std::memcpy(buffer, " - ", 4);
  } else {
    std::snprintf(buffer, valueTextSize, "%3u", static_cast<unsigned>(value));
  }
  return buffer;
}

char* formatValuePlusOne(uint8_t value, char* buffer) {
  if (value >= 128) {
    std::memcpy(buffer, " - ", 4);
  } else {
    std::snprintf(buffer, valueTextSize, "%3u", value + 1u);
  }
  return buffer;
}

char* formatPatch(uint8_t program, uint8_t bank, char* buffer) {
  formatValuePlusOne(program, buffer);
  buffer[3] = ' ';
  formatValue(bank, buffer + 4);
  buffer[7] = ' ';
  buffer[8] = '\0';
  if (program < 128) std::strcpy(buffer + 8, patchNames[program]);
  return buffer;
}

char* formatControllerName(uint8_t controller, char* buffer) {
  std::strcpy(buffer, controllerNames[controller & 0x7F]);
  return buffer;
}

MusicalTime parsePosition(std::string_view text) {
  TextReader reader(text);
  reader.skipBlanks();
  int32_t x = reader.take();
  if (reader.peek() != ':') return {0, 0, static_cast<uint32_t>(x)};
  reader.advance();
  int32_t y = reader.take();
  if (reader.peek() != ':') return {0, fromOne(x), static_cast<uint32_t>(y)};
  reader.advance();
  int32_t z = reader.number();
  return {fromOne(x), fromOne(y), static_cast<uint32_t>(z)};
}

uint32_t parseTime(std::string_view text) {
  TextReader reader(text);
  reader.skipBlanks();
  // Unsigned arithmetic: the callers clamp, and an absurd entry wraps instead of overflowing.
  uint32_t seconds = static_cast<uint32_t>(reader.take());
  if (reader.peek() == ':') {
    reader.advance();
    seconds = seconds * 60 + static_cast<uint32_t>(reader.take());
    if (reader.peek() == ':') {
      reader.advance();
      seconds = seconds * 60 + static_cast<uint32_t>(reader.take());
    }
  }
  uint32_t ms = seconds * 1000;
  if (reader.peek() == '.') {
    reader.advance();
    ms += static_cast<uint32_t>(fraction(reader));
  }
  return ms;
}

int32_t parseNoteName(std::string_view text) {
  // Semitones of A to G.
  static constexpr int32_t semitones[] = {9, 11, 0, 2, 4, 5, 7};
  TextReader reader(text);
  auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  while (!reader.atEnd() && !isLetter(reader.peek())) reader.advance();
  if (reader.atEnd()) return 0;
  char letter = reader.peek();
  if (letter >= 'a') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter > 'G') return 0;
  int32_t note = semitones[letter - 'A'];
  reader.advance();
  while (!reader.atEnd() && !isDigit(reader.peek()) && reader.peek() != '#') reader.advance();
  if (reader.atEnd()) return 0;
  if (reader.peek() == '#') {
    ++note;
    while (!reader.atEnd() && !isDigit(reader.peek())) reader.advance();
  }
  uint32_t octave = static_cast<uint32_t>(reader.number());
  return static_cast<int32_t>(static_cast<uint32_t>(note) + 12 * (octave - 1));
}

NumberPair parsePair(std::string_view text) {
  TextReader reader(text);
  reader.skipBlanks();
  NumberPair pair{reader.take(), 0};
  if (reader.peek() == '/') {
    reader.advance();
    pair.b = reader.number();
  }
  return pair;
}

}  // namespace duzidu
