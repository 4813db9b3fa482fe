// The character encoding of a song's texts: detected at load from all its text events together
// (uchardet), converted with the system's iconv, and chosen by name. A text's bytes are never
// rewritten by any of this: only shown decoded, and a typed text encoded once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/song.h"

namespace duzidu {

inline constexpr const char* utf8Encoding = "UTF-8";
// The name that leaves the choice to detection (Header panel, the default, --encoding).
inline constexpr const char* automaticEncoding = "Automatic";

// The encodings offered by name: UTF-8 and the seven detection chooses from first, then others
// that iconv converts. `name` is what is shown and stored, `iconvName` what iconv is given.
struct EncodingName {
  const char* name;
  const char* iconvName;
};
extern const EncodingName offeredEncodings[];
extern const std::size_t offeredEncodingCount;
// The first entries of offeredEncodings: UTF-8 and the ones detection chooses from.
inline constexpr std::size_t detectedEncodingCount = 8;

// A name as a person writes it ("shift_jis", "cp1252", "windows-1251") as offeredEncodings
// spells it; a name iconv knows that the list does not hold, upper-cased; "Automatic" for
// that word in any case; empty when iconv cannot convert it.
std::string canonicalEncodingName(std::string_view name);

// What detection found in the texts of a song.
struct EncodingDetection {
  std::string name = utf8Encoding;
  // The texts disagree (some are better read in another encoding, or do not decode in this one),
  // or nothing in them was telling enough: the answer is the majority's or a guess.
  bool uncertain = false;
};

// UTF-8 when every text with a byte above 127 is UTF-8 (a text that starts with a UTF-8 byte
// order mark counts as UTF-8), else the most likely of the seven that follow UTF-8 in
// offeredEncodings, judged on all the texts together.
EncodingDetection detectTextEncoding(const std::string_view* texts, std::size_t count);
// The same over the song's text meta events (types 1 to 7).
EncodingDetection detectSongEncoding(const Song& song);

// Detection's answer into song.encoding (the file reader does this after every load).
void storeDetectedEncoding(Song& song);
// Chooses what the song's texts are read in: automaticEncoding (or empty) takes the detected
// encoding, any name canonicalEncodingName knows overrides it. False, changing nothing, for a
// name iconv cannot convert.
bool chooseSongEncoding(Song& song, std::string_view choice);

// How control characters show.
enum class TextLines {
  Kept,    // as they are (an entry field)
  OneLine, // as "?", so a text stays one line of a list
  Lyric,   // as OneLine, but a line break (CR, LF or CR LF) as the line-break mark
};
inline constexpr const char* lineBreakMark = "\u23CE";

// The bytes as UTF-8, read in `encoding`: every byte that does not decode there (and a sequence
// cut off at the end) as U+FFFD, a UTF-8 byte order mark at the start dropped. An encoding iconv
// cannot convert reads as Windows-1252. With `cut`, the bytes were cut to a length and a
// sequence cut off at their end is dropped instead.
std::string decodeText(std::string_view bytes, std::string_view encoding,
                       TextLines lines = TextLines::Kept, std::string_view breakMark = lineBreakMark,
                       bool cut = false);

// A typed text (UTF-8) in `encoding`. `refused` is the first character the encoding cannot hold
// (0 when it holds them all); the bytes are then empty.
struct EncodedText {
  std::string bytes;
  char32_t refused = 0;
};
EncodedText encodeText(std::string_view utf8, std::string_view encoding);

// A character as a message names it: "€" (U+20AC).
std::string characterName(char32_t character);
// Why a typed text cannot be stored: names the character and the encoding.
std::string refusedCharacterMessage(char32_t character, std::string_view encoding);
// What is said after a text that `encoding` could not hold was stored as UTF-8.
std::string textStoredAsUtf8Warning(char32_t character, std::string_view encoding);

}  // namespace duzidu
