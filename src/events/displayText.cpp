#include "events/displayText.h"

#include <cstdint>

namespace duzidu {

bool isValidUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    auto b = static_cast<uint8_t>(bytes[i]);
    size_t extra;
    uint32_t min;
    if (b < 0x80) {
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      min = 0x10000;
    } else {
      return false;
    }
    if (bytes.size() - i <= extra) return false;
    uint32_t code = b & (0x3F >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      auto c = static_cast<uint8_t>(bytes[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = code << 6 | (c & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

namespace {

// The length of a UTF-8 sequence led by `lead`, 0 when it cannot lead one.
std::size_t utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8Cut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  std::size_t i = 0;
  while (i < limit) {
    std::size_t sequence = utf8SequenceLength(byte(i));
    if (sequence == 0) return limit;
    for (std::size_t k = 1; k < sequence; ++k) {
      if (i + k >= text.size() || !isContinuation(byte(i + k))) return limit;
    }
    if (i + sequence > limit) return i;
    i += sequence;
  }
  return limit;
}

std::string displayText(std::string_view bytes, bool oneLine) {
  std::string out;
  bool utf8 = isValidUtf8(bytes);
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<uint8_t>(ch);
    if (oneLine && (b < 0x20 || b == 0x7F)) {
      out += '?';
    } else if (b < 0x80 || utf8) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

}  // namespace duzidu
