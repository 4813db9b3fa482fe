/*
 * Decides which events a Find query matches and turns queries to and from the text the user types
 * and sees. A FindQuery holds a kind and an inclusive low-high range in shown units, filled by
 * parseFindRange, and matches() tests one event against it. Text queries ignore the range and
 * compare case-folded code points instead. findRangeText and findQueryText rebuild the typed form,
 * leaving out a range that covers every value of its kind.
 */
#include "events/findQuery.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "model/positionText.h"
#include "model/textEncoding.h"
#include "platform/integerText.h"

namespace duzidu {

// Indexed by static_cast<int>(FindKind), so the order must follow the enumerators.
const char* const findKindNames[findKindCount] = {"Note", "Controller", "Program", "Pitch bend",
                                                  "Text"};

namespace {

bool isNoteOn(const Event& event) {
  // A Note On of velocity 0 is not counted, since it ends a note.
  return (event.status & 0xF0) == 0x90 && event.length >= 2 && event.data()[1] != 0;
}

bool isNote(const Event& event) {
  return (event.status & 0xF0) == 0x80 || (event.status & 0xF0) == 0x90;
}

bool isTextEvent(const Event& event) {
  return event.status == statusMeta && event.metaType >= 0x01 && event.metaType <= 0x07;
}

// The lower-case form of a character, for the letters whose case a song's texts are likely to
// hold: Latin, Greek and Cyrillic.
char32_t lowerCase(char32_t c) {
  // 0xD7 is skipped inside the Latin-1 capitals; each block maps by a fixed offset, e.g. 'A' 0x41
  // to 0x61, Cyrillic 0x410 to 0x430.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) ||
      (c >= 0x391 && c <= 0x3AB) || (c >= 0x410 && c <= 0x42F))
    return c + 0x20;
  // The Cyrillic capitals 0x400-0x40F have their small letters 0x50 higher, at 0x450-0x45F.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// UTF-8 as characters in lower case; a byte that is not UTF-8 stands for itself.
std::u32string folded(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // A continuation byte 0x80-0xBF met on its own takes no followers and is kept as a single code
    // point.
    size_t more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = more == 0 ? b : more == 1 ? (b & 0x1F) : more == 2 ? (b & 0x0F) : (b & 0x07);
    // A sequence cut off by the end of the text, or with a following byte that is not 10xxxxxx,
    // falls back to its lead byte, and decoding goes on at the next byte.
    bool whole = i + more < text.size() || more == 0;
    for (size_t k = 1; whole && k <= more; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (!whole) {
      c = b;
      more = 0;
    }
    out.push_back(lowerCase(c));
    i += more + 1;
  }
  return out;
}

bool containsFolded(std::string_view haystack, std::string_view needle) {
  // An empty needle matches every text event.
  if (needle.empty()) return true;
  return folded(haystack).find(folded(needle)) != std::u32string::npos;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// A whole number of at most 5 digits; -1 when the text is not one.
int32_t parseNumber(std::string_view text) {
  text = trimmed(text);
  // The five-digit cap keeps the value at most 99999, well inside int32_t.
  if (text.empty() || text.size() > 5 || !allDigits(text)) return -1;
  return static_cast<int32_t>(std::strtol(std::string(text).c_str(), nullptr, 10));
}

}  // namespace

FindQuery::FindQuery(FindKind kind)
    : kind(kind), low(findValueLowest(kind)), high(findValueHighest(kind)) {}

FindQuery FindQuery::containing(std::string text) {
  FindQuery query(FindKind::Text);
  query.text = std::move(text);
  return query;
}

bool FindQuery::matches(const Event& event, std::string_view encoding) const {
  switch (kind) {
    case FindKind::Note:
      // Both Note Ons and Note Offs match, tested on their key.
      return isNote(event) && event.length >= 1 && event.data()[0] >= low && event.data()[0] <= high;
    case FindKind::Controller:
      return (event.status & 0xF0) == 0xB0 && event.length >= 2 &&
             (controller < 0 || event.data()[0] == controller) && event.data()[1] >= low &&
             event.data()[1] <= high;
    case FindKind::Program:
      // The stored program 0-127 is compared as shown, one higher.
      return (event.status & 0xF0) == 0xC0 && event.length >= 1 && event.data()[0] + 1 >= low &&
             event.data()[0] + 1 <= high;
    case FindKind::PitchBend: {
      if ((event.status & 0xF0) != 0xE0 || event.length < 2) return false;
      // Low 7 bits first, then high 7 bits: 0x00, 0x40 gives 8192.
      const int32_t value = event.data()[0] + 128 * event.data()[1];
      return value >= low && value <= high;
    }
    case FindKind::Text: {
      if (!isTextEvent(event)) return false;
      std::string_view bytes(reinterpret_cast<const char*>(event.data()), event.length);
      // The stored bytes are decoded with the song's encoding before folding, so both sides
      // compare as characters.
      return containsFolded(decodeText(bytes, encoding), text);
    }
  }
  return false;
}

bool isFindStop(const Event& event) { return !isNote(event) || isNoteOn(event); }

int32_t findValueLowest(FindKind kind) { return kind == FindKind::Program ? 1 : 0; }

int32_t findValueHighest(FindKind kind) {
  switch (kind) {
    case FindKind::Program: return 128;
    case FindKind::PitchBend: return 16383;
    default: return 127;
  }
}

int32_t parseKey(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) return -1;
  if (allDigits(text)) {
    int32_t key = parseNumber(text);
    return key <= 127 ? key : -1;
  }
  // Semitones above C for the letters A to G.
  static constexpr int32_t semitones[] = {9, 11, 0, 2, 4, 5, 7};
  char letter = text[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'G') return -1;
  int32_t key = semitones[letter - 'A'];
  text.remove_prefix(1);
  if (!text.empty() && text[0] == '#') {
    ++key;
    text.remove_prefix(1);
  }
  text = trimmed(text);
  // Octaves are counted from 1: "C 1" is key 0.
  const int32_t octave = text.size() <= 2 ? parseNumber(text) : -1;
  if (octave < 1) return -1;
  key += 12 * (octave - 1);
  return key <= 127 ? key : -1;
}

bool parseFindRange(FindKind kind, std::string_view text, int32_t* low, int32_t* high,
                    std::string* error) {
  const int32_t lowest = findValueLowest(kind);
  const int32_t highest = findValueHighest(kind);
  text = trimmed(text);
  if (text.empty()) {
    *low = lowest;
    *high = highest;
    return true;
  }
  std::string_view first = text;
  std::string_view second = text;
  // ".." is looked for first; with neither separator, both halves are the whole text, so a single
  // value gives low == high.
  if (size_t dots = text.find(".."); dots != std::string_view::npos) {
    first = text.substr(0, dots);
    second = text.substr(dots + 2);
  } else if (size_t dash = text.find('-'); dash != std::string_view::npos) {
    first = text.substr(0, dash);
    second = text.substr(dash + 1);
  }
  auto read = [&](std::string_view part) {
    if (kind == FindKind::Note) return parseKey(part);
    int32_t value = parseNumber(part);
    // Values outside the kind's shown range count as unreadable, e.g. program "0". "-5" splits
    // into an empty first half and fails too.
    return value >= lowest && value <= highest ? value : -1;
  };
  const int32_t a = read(first);
  const int32_t b = read(second);
  // error may be null when only the yes/no answer is wanted.
  if (a < 0 || b < 0) {
    if (error) {
      *error = kind == FindKind::Note
                   ? "a note is a name and octave (C 6 is middle C) or a key 0-127, and a range "
                     "two of them joined by \"-\", not \"" + std::string(text) + "\""
                   : "a value is a number " + std::to_string(lowest) + "-" +
                         std::to_string(highest) + ", and a range two of them joined by \"-\", "
                         "not \"" + std::string(text) + "\"";
    }
    return false;
  }
  *low = std::min(a, b);
  *high = std::max(a, b);
  return true;
}

std::string findRangeText(const FindQuery& query) {
  if (query.kind == FindKind::Text ||
      (query.low == findValueLowest(query.kind) && query.high == findValueHighest(query.kind)))
    return {};
  auto value = [&](int32_t v) {
    if (query.kind != FindKind::Note) return std::to_string(v);
    char name[noteNameSize];
    // formatNoteName pads the name with trailing spaces, which are removed.
    std::string shown = formatNoteName(static_cast<uint8_t>(v), name);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return shown;
  };
  return query.high == query.low ? value(query.low) : value(query.low) + " - " + value(query.high);
}

std::string findQueryText(const FindQuery& query) {
  std::string text = findKindNames[static_cast<int>(query.kind)];
  // The range is not shown for text queries.
  if (query.kind == FindKind::Text) return text + " \"" + query.text + "\"";
  if (query.kind == FindKind::Controller && query.controller >= 0)
    text += " " + std::to_string(query.controller);
  const std::string range = findRangeText(query);
  return range.empty() ? text : text + " " + range;
}

}  // namespace duzidu
