#include "model/textEncoding.h"

#include <iconv.h>
#include <uchardet.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace duzidu {

const EncodingName offeredEncodings[] = {
    {"UTF-8", "UTF-8"},
    {"Shift-JIS", "SHIFT_JIS"},
    {"EUC-JP", "EUC-JP"},
    {"GBK", "GBK"},
    {"Big5", "BIG5"},
    {"EUC-KR", "EUC-KR"},
    {"Windows-1251", "CP1251"},
    {"Windows-1252", "CP1252"},
    {"CP932", "CP932"},
    {"GB18030", "GB18030"},
    {"Big5-HKSCS", "BIG5-HKSCS"},
    {"CP949", "CP949"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"IBM866", "IBM866"},
    {"ISO-8859-1", "ISO-8859-1"},
    {"ISO-8859-2", "ISO-8859-2"},
    {"ISO-8859-5", "ISO-8859-5"},
    {"ISO-8859-7", "ISO-8859-7"},
    {"ISO-8859-8", "ISO-8859-8"},
    {"ISO-8859-9", "ISO-8859-9"},
    {"ISO-8859-15", "ISO-8859-15"},
    {"Windows-1250", "CP1250"},
    {"Windows-1253", "CP1253"},
    {"Windows-1254", "CP1254"},
    {"Windows-1255", "CP1255"},
    {"Windows-1256", "CP1256"},
    {"Windows-1257", "CP1257"},
    {"Windows-1258", "CP1258"},
    {"TIS-620", "TIS-620"},
    {"Mac Roman", "MACINTOSH"},
    {"CP437", "CP437"},
    {"CP850", "CP850"},
};
const std::size_t offeredEncodingCount = std::size(offeredEncodings);

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// Letters and digits only, lower case: "Shift_JIS", "shift-jis" and "SHIFTJIS" compare equal.
std::string nameKey(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') key += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
  }
  return key;
}

const EncodingName* offeredByKey(const std::string& key) {
  for (const EncodingName& e : offeredEncodings)
    if (key == nameKey(e.name) || key == nameKey(e.iconvName)) return &e;
  return nullptr;
}

// The name iconv is given for an encoding as the song stores it.
std::string iconvName(std::string_view name) {
  const EncodingName* offered = offeredByKey(nameKey(name));
  return offered ? offered->iconvName : std::string(name);
}

// One iconv conversion, closed with its owner.
class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  enum Stop { Done, Invalid, Incomplete };
  // Converts from `at` on, appending to `out`, until the input ends or a sequence does not
  // convert; `at` is left at that sequence.
  Stop run(std::string_view input, std::size_t& at, std::string& out) {
    char buffer[256];
    while (at < input.size()) {
      char* in = const_cast<char*>(input.data() + at);
      std::size_t inLeft = input.size() - at;
      char* o = buffer;
      std::size_t outLeft = sizeof buffer;
      std::size_t done = iconv(cd_, &in, &inLeft, &o, &outLeft);
      int error = errno;
      out.append(buffer, static_cast<std::size_t>(o - buffer));
      at = input.size() - inLeft;
      if (done != static_cast<std::size_t>(-1)) continue;
      if (error == E2BIG) continue;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state after a fault
      return error == EINVAL ? Incomplete : Invalid;
    }
    char* o = buffer;
    std::size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &o, &outLeft);  // a stateful encoding's return to its start
    out.append(buffer, static_cast<std::size_t>(o - buffer));
    return Done;
  }

 private:
  iconv_t cd_;
};

// The length of the UTF-8 sequence at `at`, 0 when none starts there.
std::size_t utf8Sequence(std::string_view text, std::size_t at, char32_t* code = nullptr) {
  auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  uint8_t lead = byte(at);
  std::size_t length;
  char32_t value;
  if (lead < 0x80) {
    length = 1, value = lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) return 0;
    value = value << 6 | (byte(at + k) & 0x3F);
  }
  static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < least[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  if (code) *code = value;
  return length;
}

// UTF-8 bytes kept, every byte that does not belong to a sequence as U+FFFD.
std::string repairedUtf8(std::string_view bytes, bool cut) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t length = utf8Sequence(bytes, at);
    if (length == 0) {
      // A sequence the cut split: its lead byte and the continuations up to the end.
      if (cut) {
        std::size_t rest = at + 1;
        while (rest < bytes.size() && (static_cast<uint8_t>(bytes[rest]) & 0xC0) == 0x80) ++rest;
        auto lead = static_cast<uint8_t>(bytes[at]);
        if (rest == bytes.size() && lead >= 0xC2 && lead <= 0xF4) break;
      }
      out += replacement;
      ++at;
      continue;
    }
    out.append(bytes.substr(at, length));
    at += length;
  }
  return out;
}

std::string decoded(std::string_view bytes, std::string_view encoding, bool cut) {
  std::string name = iconvName(encoding);
  if (nameKey(name) == "utf8") {
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark)
      bytes.remove_prefix(byteOrderMark.size());
    return repairedUtf8(bytes, cut);
  }
  Converter converter("UTF-8", name);
  if (!converter.valid()) return decoded(bytes, "CP1252", cut);
  std::string out;
  out.reserve(bytes.size() * 2);
  std::size_t at = 0;
  for (;;) {
    Converter::Stop stop = converter.run(bytes, at, out);
    if (stop == Converter::Done) break;
    if (stop == Converter::Incomplete) {
      if (!cut) out += replacement;
      break;
    }
    out += replacement;
    ++at;
  }
  return out;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string shaped(const std::string& text, TextLines lines, std::string_view breakMark) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    std::size_t length = utf8Sequence(text, at, &c);
    if (length == 0) length = 1;  // not reached: decoding leaves valid UTF-8
    if (!isControl(c)) {
      out.append(text, at, length);
    } else if (lines == TextLines::Lyric && (c == '\r' || c == '\n')) {
      out += breakMark;
      if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else {
      out += '?';
    }
    at += length;
  }
  return out;
}

bool hasHighByte(std::string_view text) {
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 0x80) return true;
  return false;
}

std::size_t highByteCount(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) count += static_cast<uint8_t>(c) >= 0x80;
  return count;
}

bool isUtf8Text(std::string_view text) {
  if (text.substr(0, byteOrderMark.size()) == byteOrderMark) return true;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = utf8Sequence(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

// Detection chooses among UTF-8's seven followers; the library may name a relative of one of
// them (another Latin or Cyrillic code page, a superset), which stands for that one. A script
// none of the seven writes (Greek, Hebrew, Arabic, Thai) is no answer.
const char* family(const char* libraryName) {
  static constexpr struct {
    const char* library;
    const char* ours;
  } families[] = {
      {"SHIFT_JIS", "Shift-JIS"},      {"EUC-JP", "EUC-JP"},           {"GB18030", "GBK"},
      {"GB2312", "GBK"},               {"EUC-CN", "GBK"},              {"BIG5", "Big5"},
      {"EUC-TW", "Big5"},              {"EUC-KR", "EUC-KR"},           {"UHC", "EUC-KR"},
      {"CP949", "EUC-KR"},             {"WINDOWS-1251", "Windows-1251"}, {"KOI8-R", "Windows-1251"},
      {"ISO-8859-5", "Windows-1251"},  {"IBM855", "Windows-1251"},     {"IBM866", "Windows-1251"},
      {"MAC-CYRILLIC", "Windows-1251"}, {"WINDOWS-1252", "Windows-1252"},
      {"ISO-8859-1", "Windows-1252"},  {"ISO-8859-2", "Windows-1252"}, {"ISO-8859-3", "Windows-1252"},
      {"ISO-8859-4", "Windows-1252"},  {"ISO-8859-9", "Windows-1252"}, {"ISO-8859-10", "Windows-1252"},
      {"ISO-8859-13", "Windows-1252"}, {"ISO-8859-15", "Windows-1252"},
      {"ISO-8859-16", "Windows-1252"}, {"WINDOWS-1250", "Windows-1252"},
      {"WINDOWS-1257", "Windows-1252"}, {"MAC-CENTRALEUROPE", "Windows-1252"},
      {"IBM852", "Windows-1252"},
  };
  std::string key = nameKey(libraryName);
  for (const auto& f : families)
    if (key == nameKey(f.library)) return f.ours;
  return nullptr;
}

bool isMultiByte(std::string_view name) {
  return name != "Windows-1251" && name != "Windows-1252";
}

// The library's detector, reset between uses.
class Detector {
 public:
  Detector() : detector_(uchardet_new()) {}
  ~Detector() { uchardet_delete(detector_); }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;

  // One of the seven, or null.
  const char* detect(const std::vector<std::string_view>& texts) {
    uchardet_reset(detector_);
    for (std::string_view text : texts) {
      uchardet_handle_data(detector_, text.data(), text.size());
      // Texts are separate lines: no character runs from one into the next.
      uchardet_handle_data(detector_, "\n", 1);
    }
    uchardet_data_end(detector_);
    return family(uchardet_get_charset(detector_));
  }

 private:
  uchardet_t detector_;
};

// Whether every byte of a text decodes in an encoding; one converter per encoding, reused.
class CleanDecoding {
 public:
  bool of(std::string_view text, const char* encoding) {
    Converter* converter = nullptr;
    for (auto& [name, c] : converters_)
      if (name == encoding) converter = c.get();
    if (!converter) {
      converters_.emplace_back(encoding,
                               std::make_unique<Converter>("UTF-8", iconvName(encoding)));
      converter = converters_.back().second.get();
    }
    std::string out;
    std::size_t at = 0;
    return converter->valid() && converter->run(text, at, out) == Converter::Done;
  }

 private:
  std::vector<std::pair<std::string, std::unique_ptr<Converter>>> converters_;
};

// Texts shorter than this many bytes above 127 tell little on their own: the library answers
// a Latin code page for most short Japanese or Chinese texts. (Karaoke syllables stay below it,
// which also keeps detection over thousands of them quick: bench/textEncodingBench.cpp.)
constexpr std::size_t tellingLength = 12;

}  // namespace

std::string canonicalEncodingName(std::string_view name) {
  std::string key = nameKey(name);
  if (key.empty()) return std::string();
  if (key == nameKey(automaticEncoding)) return automaticEncoding;
  if (const EncodingName* offered = offeredByKey(key)) return offered->name;
  // iconv takes "//TRANSLIT" and "//IGNORE" after a name: they would change typed texts silently.
  if (name.find('/') != std::string_view::npos) return std::string();
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  Converter probe("UTF-8", upper);
  return probe.valid() ? upper : std::string();
}

EncodingDetection detectTextEncoding(const std::string_view* texts, std::size_t count) {
  std::size_t utf8Count = 0;
  std::vector<std::string_view> others;
  for (std::size_t i = 0; i < count; ++i) {
    if (!hasHighByte(texts[i])) continue;
    if (isUtf8Text(texts[i])) ++utf8Count;
    else others.push_back(texts[i]);
  }
  if (others.empty()) return {};
  // Most texts are UTF-8: a few that are not do not outvote them.
  if (utf8Count > others.size()) return {utf8Encoding, true};

  Detector detector;
  CleanDecoding decodes;
  const char* together = detector.detect(others);
  // Each telling text on its own, for the disagreement (or, without an answer together, the
  // vote).
  struct Own {
    std::string_view text;
    const char* name;
  };
  std::vector<Own> own;
  for (std::string_view text : others) {
    if (highByteCount(text) < tellingLength) continue;
    const char* name = detector.detect({text});
    if (name && decodes.of(text, name)) own.push_back({text, name});
  }

  if (together) {
    bool uncertain = utf8Count > 0;
    for (std::string_view text : others) uncertain = uncertain || !decodes.of(text, together);
    for (const Own& o : own) {
      if (std::string_view(o.name) == together) continue;
      // A multi-byte answer on its own is a strong one; a single-byte one only speaks against
      // another single-byte answer (it is what the library says of short text it cannot place).
      if (isMultiByte(o.name) || !isMultiByte(together)) uncertain = true;
    }
    return {together, uncertain};
  }
  // Nothing together (texts of too many kinds, or too short): the one most bytes vote for.
  std::vector<std::pair<std::string_view, std::size_t>> votes;
  for (const Own& o : own) {
    auto found = std::find_if(votes.begin(), votes.end(),
                              [&](const auto& vote) { return vote.first == o.name; });
    if (found == votes.end()) found = votes.insert(votes.end(), {o.name, 0});
    found->second += highByteCount(o.text);
  }
  auto best = std::max_element(votes.begin(), votes.end(), [](const auto& a, const auto& b) {
    return a.second < b.second;
  });
  return {best == votes.end() ? "Windows-1252" : std::string(best->first), true};
}

EncodingDetection detectSongEncoding(const Song& song) {
  std::vector<std::string_view> texts;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (e->status == statusMeta && e->metaType >= 0x01 && e->metaType <= 0x07 && e->length)
      texts.emplace_back(reinterpret_cast<const char*>(e->data()), e->length);
  return detectTextEncoding(texts.data(), texts.size());
}

void storeDetectedEncoding(Song& song) {
  EncodingDetection found = detectSongEncoding(song);
  song.encoding = {found.name, found.name, found.uncertain, false};
}

bool chooseSongEncoding(Song& song, std::string_view choice) {
  std::string chosen = canonicalEncodingName(choice);
  if (chosen.empty() && !choice.empty()) return false;
  song.encoding.chosen = !chosen.empty() && chosen != automaticEncoding;
  song.encoding.name = song.encoding.chosen ? chosen : song.encoding.detected;
  return true;
}

std::string decodeText(std::string_view bytes, std::string_view encoding, TextLines lines,
                       std::string_view breakMark, bool cut) {
  std::string text = decoded(bytes, encoding, cut);
  return lines == TextLines::Kept ? text : shaped(text, lines, breakMark);
}

EncodedText encodeText(std::string_view utf8, std::string_view encoding) {
  EncodedText result;
  std::string name = iconvName(encoding);
  if (nameKey(name) == "utf8") {
    result.bytes = utf8;
    return result;
  }
  Converter converter(name, "UTF-8");
  std::size_t at = 0;
  if (converter.valid() && converter.run(utf8, at, result.bytes) == Converter::Done)
    return result;
  char32_t refused = 0xFFFD;  // an encoding iconv cannot convert, or input that is not UTF-8
  if (at < utf8.size()) utf8Sequence(utf8, at, &refused);
  return {std::string(), refused};
}

std::string characterName(char32_t character) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
  std::string shown;
  if (isControl(character)) {
    return code;
  } else if (character < 0x80) {
    shown = static_cast<char>(character);
  } else if (character < 0x800) {
    shown += static_cast<char>(0xC0 | (character >> 6));
    shown += static_cast<char>(0x80 | (character & 0x3F));
  } else if (character < 0x10000) {
    shown += static_cast<char>(0xE0 | (character >> 12));
    shown += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    shown += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    shown += static_cast<char>(0xF0 | (character >> 18));
    shown += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
    shown += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
    shown += static_cast<char>(0x80 | (character & 0x3F));
  }
  return "\"" + shown + "\" (" + code + ")";
}

std::string refusedCharacterMessage(char32_t character, std::string_view encoding) {
  return "The song's texts are in " + std::string(encoding) + ", which cannot hold the character " +
         characterName(character) + ".";
}

std::string textStoredAsUtf8Warning(char32_t character, std::string_view encoding) {
  return "The text was stored as UTF-8: " + std::string(encoding) +
         ", the encoding of the song's other texts, cannot hold the character " +
         characterName(character) +
         ". Programs that read the song's texts in that encoding show this one wrongly.";
}

}  // namespace duzidu
