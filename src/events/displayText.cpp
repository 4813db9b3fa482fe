#include "events/displayText.h"

#include <cstdint>

namespace duzidu {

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

std::string shownParams(const Event& event, const char* params, std::string_view encoding,
                        std::string_view breakMark) {
  bool text = event.status == statusMeta && event.metaType >= 0x01 && event.metaType <= 0x07;
  if (!text) return params;
  std::string_view bytes(params);
  // eventText shows a text after a blank, cut to a length: a character split by the cut goes.
  std::size_t textLength = bytes.empty() ? 0 : bytes.size() - 1;
  bool cut = textLength < event.length;
  TextLines lines = event.metaType == 0x05 ? TextLines::Lyric : TextLines::OneLine;
  return std::string(bytes.substr(0, 1)) +
         decodeText(bytes.substr(bytes.empty() ? 0 : 1), encoding, lines, breakMark, cut);
}

}  // namespace duzidu
