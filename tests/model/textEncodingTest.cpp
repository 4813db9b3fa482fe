/*
 * Tests how a loaded song's text events are given an encoding, and how texts turn from bytes into
 * shown strings and back. Each song is built in memory by songFile, which puts its meta texts at
 * tick 0 ahead of one note. load reads it through readSongBytes, and textsOf collects the raw
 * bytes of meta types 1 to 7 in list order. Tests compare the detected, name, uncertain and chosen
 * fields of song.encoding, then decode with decodeText or encode with encodeText. The last test
 * saves with writeSmf and checks that the file comes back byte for byte.
 */
#include "model/textEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/smfFile.h"
#include "model/smfWriter.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::ByteBuilder;

// A text's bytes in an encoding, through the library: the test writes no character tables.
std::string bytesIn(const std::string& utf8, const char* encoding) {
  // A nonzero refused count fails the calling test, since the song would not then hold the text
  // the case describes.
  EncodedText encoded = encodeText(utf8, encoding);
  EXPECT_EQ(encoded.refused, 0u) << utf8 << " in " << encoding;
  return encoded.bytes;
}

// One meta event to place: type is its meta type byte (1 text, 3 track name, 5 lyric, as used
// here), and bytes are written exactly as given, with no encoding.
struct MetaText {
  int type;
  std::string bytes;
};

// Each text goes at delta 0 as FF, its type, a variable-length size and the raw bytes, in the
// order given. A note on at delta 0 and its note off 0x60 ticks later close the track.
std::vector<uint8_t> songFile(const std::vector<MetaText>& texts) {
  ByteBuilder events;
  for (const MetaText& t : texts) {
    events.bytes({0x00, 0xFF, t.type}).varLen(uint32_t(t.bytes.size())).text(t.bytes);
  }
  events.bytes({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
  return ByteBuilder().header(0, 1, 96).track(events.data());
}

// An ASSERT inside a void helper ends only this helper on failure, so the caller goes on with
// whatever the song holds. The message is the error that readSongBytes filled in.
void load(const std::vector<uint8_t>& file, Song& song) {
  std::string error;
  ASSERT_TRUE(readSongBytes(file.data(), file.size(), "song.mid", song, &error)) << error;
}

// Follows next() from firstEvent, so the texts come out in list order and a test's [0] is the
// song's first text.
std::vector<std::string> textsOf(const Song& song) {
  std::vector<std::string> texts;
  for (const Event* e = song.firstEvent; e; e = e->next())
    if (e->status == statusMeta && e->metaType >= 1 && e->metaType <= 7)
      texts.emplace_back(reinterpret_cast<const char*>(e->data()), e->length);
  return texts;
}

// A song with one text in each encoding detection chooses from: found, and shown as written.
TEST(TextEncodingDetection, EachEncodingOfOneText) {
  // Shift-JIS and EUC-JP share one Japanese text, and GBK and Big5 share one lyric in its
  // simplified and traditional forms, so detection must tell them apart by their bytes alone.
  const struct {
    const char* encoding;
    const char* text;
  } cases[] = {
      {"UTF-8", "Für Elise – さくら"},
      {"Shift-JIS", "さくら さくら やよいの空は"},
      {"EUC-JP", "さくら さくら やよいの空は"},
      {"GBK", "你问我爱你有多深 我爱你有几分"},
      {"Big5", "你問我愛你有多深 我愛你有幾分"},
      {"EUC-KR", "아리랑 아리랑 아라리요"},
      {"Windows-1251", "Подмосковные вечера"},
      {"Windows-1252", "Señorita, déjà vu à la crème brûlée"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding);
    Song song;
    // One lyric (meta 0x05) per song, so detection has only that text to go on.
    load(songFile({{0x05, bytesIn(c.text, c.encoding)}}), song);
    EXPECT_EQ(song.encoding.detected, c.encoding);
    // Nothing is chosen, so the name in use equals the detected one.
    EXPECT_EQ(song.encoding.name, c.encoding);
    EXPECT_FALSE(song.encoding.uncertain);
    // Decoding with the detected name must give back the exact UTF-8 text the case started from.
    EXPECT_EQ(decodeText(textsOf(song)[0], song.encoding.name), c.text);
  }
}

TEST(TextEncodingDetection, PlainAndMarkedUtf8) {
  Song ascii;
  // ASCII alone is settled as UTF-8 and not called uncertain.
  load(songFile({{0x03, "Piano"}, {0x01, "no letters beyond ASCII"}}), ascii);
  EXPECT_EQ(ascii.encoding.detected, "UTF-8");
  EXPECT_FALSE(ascii.encoding.uncertain);

  // A byte order mark makes a text UTF-8 even where a byte after it is not.
  Song marked;
  // The é is written as UTF-8 bytes. The mark itself is gone from the decoded text, and the final
  // byte becomes U+FFFD.
  load(songFile({{0x01, "\xEF\xBB\xBF" "caf\xC3\xA9 \xFF"}}), marked);
  EXPECT_EQ(marked.encoding.detected, "UTF-8");
  EXPECT_EQ(decodeText(textsOf(marked)[0], "UTF-8"), "café \uFFFD");
}

// Texts that disagree: the majority's encoding, said to be uncertain.
TEST(TextEncodingDetection, MixedSongTakesTheMajority) {
  // Each text on its own is short; within one song, three texts in one encoding outvote one text
  // in another.
  const std::string sakura = bytesIn("さくら さくら", "Shift-JIS");
  const std::string yayoi = bytesIn("やよいの空は", "Shift-JIS");
  const std::string miwatasu = bytesIn("見わたす限り", "Shift-JIS");
  const std::string evenings = bytesIn("Подмосковные вечера", "Windows-1251");
  const std::string kalinka = bytesIn("Калинка, калинка моя", "Windows-1251");
  const std::string frost = bytesIn("Ой, мороз, мороз", "Windows-1251");
  const struct {
    const char* name;
    std::vector<MetaText> texts;
    const char* majority;
  } cases[] = {
      {"Japanese lyrics, one Russian text",
       {{5, sakura}, {5, yayoi}, {5, miwatasu}, {1, evenings}},
       "Shift-JIS"},
      {"Russian texts, one Japanese lyric", {{1, evenings}, {1, kalinka}, {1, frost}, {5, sakura}},
       "Windows-1251"},
      {"UTF-8 texts, one Windows-1252 text",
       {{1, "Für Elise"}, {1, "Señorita"}, {1, "déjà vu"}, {3, bytesIn("Café", "Windows-1252")}},
       "UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    load(songFile(c.texts), song);
    EXPECT_EQ(song.encoding.detected, c.majority);
    // A single dissenting text is enough to mark the result uncertain, even when three texts
    // agree.
    EXPECT_TRUE(song.encoding.uncertain);
  }
}

// Too little to go on: a guess, and said to be one.
TEST(TextEncodingDetection, TooShortToTellIsAnUncertainGuess) {
  Song song;
  // Six Chinese characters are twelve GBK bytes, too few to settle on GBK, so detection falls back
  // to Windows-1252 and says so.
  load(songFile({{0x01, bytesIn("我爱你有多深", "GBK")}}), song);
  EXPECT_EQ(song.encoding.detected, "Windows-1252");
  EXPECT_TRUE(song.encoding.uncertain);
}

TEST(TextEncodingDetection, ChoiceOverridesDetection) {
  Song song;
  load(songFile({{0x05, bytesIn("さくら さくら やよいの空は", "Shift-JIS")}}), song);
  // Names are matched without regard to case and stored in canonical form, so cp932 becomes CP932;
  // detected keeps what detection found.
  EXPECT_TRUE(chooseSongEncoding(song, "cp932"));
  EXPECT_EQ(song.encoding.name, "CP932");
  EXPECT_TRUE(song.encoding.chosen);
  EXPECT_EQ(song.encoding.detected, "Shift-JIS");
  // An unknown name is refused and leaves the earlier choice in place.
  EXPECT_FALSE(chooseSongEncoding(song, "no such encoding"));
  EXPECT_EQ(song.encoding.name, "CP932");
  // automatic undoes the choice: the name returns to the detected one and chosen clears.
  EXPECT_TRUE(chooseSongEncoding(song, "automatic"));
  EXPECT_EQ(song.encoding.name, "Shift-JIS");
  EXPECT_FALSE(song.encoding.chosen);
}

TEST(TextEncodingNames, AsPeopleWriteThem) {
  const struct {
    const char* written;
    const char* canonical;
  } cases[] = {
      {"shift_jis", "Shift-JIS"}, {"SJIS", "SJIS"},          {"cp1252", "Windows-1252"},
      {"windows-1251", "Windows-1251"}, {"big5", "Big5"},    {"AUTOMATIC", "Automatic"},
      {"latin1", "LATIN1"},       {"no-such-code", ""},      {"", ""},
      {"SJIS//TRANSLIT", ""},
  };
  // Known names get a fixed spelling (shift_jis to Shift-JIS, cp1252 to Windows-1252), and other
  // accepted names come back upper-cased (latin1 to LATIN1). Unknown names, the empty string and
  // names with an iconv suffix such as //TRANSLIT give an empty string.
  for (const auto& c : cases) EXPECT_EQ(canonicalEncodingName(c.written), c.canonical) << c.written;
}

// Bytes that do not decode show as the replacement character, never as another letter.
TEST(TextDecoding, UndecodableBytesAndControlCharacters) {
  // あ is two bytes in Shift-JIS, so its first byte alone is a lead byte with no trail.
  const std::string sjisA = bytesIn("あ", "Shift-JIS");
  const struct {
    const char* name;
    std::string bytes;
    const char* encoding;
    TextLines lines;
    bool cut;
    std::string shown;
  } cases[] = {
      {"a byte UTF-8 cannot start", "a\xFF" "b", "UTF-8", TextLines::Kept, false, "a\uFFFDb"},
      {"a lone lead byte of Shift-JIS", "a\x82", "Shift-JIS", TextLines::Kept, false, "a\uFFFD"},
      {"a character the cut split", sjisA + sjisA.substr(0, 1), "Shift-JIS", TextLines::Kept, true,
       "あ"},
      {"a UTF-8 character the cut split", "x\xE3\x81", "UTF-8", TextLines::Kept, true, "x"},
      {"a Windows-1252 byte it leaves undefined", "\x81" "e\xE9", "Windows-1252",
       TextLines::Kept, false, "\uFFFD" "eé"},
      {"control characters on one line", "a\tb\nc\x7F", "UTF-8", TextLines::OneLine, false,
       "a?b?c?"},
      {"a lyric's line breaks", "one\r\ntwo\nthree\rfour\t", "UTF-8", TextLines::Lyric, false,
       "one\u23CEtwo\u23CEthree\u23CEfour?"},
      {"an encoding iconv lacks reads as Windows-1252", "caf\xE9", "NOT-AN-ENCODING",
       TextLines::Kept, false, "café"},
  };
  // With cut set, an incomplete character at the end is dropped silently; without it, a lone lead
  // byte shows as U+FFFD. OneLine turns each control character, DEL included, into '?'. Lyric
  // turns CR LF, LF and CR each into one mark and other controls into '?'.
  for (const auto& c : cases)
    EXPECT_EQ(decodeText(c.bytes, c.encoding, c.lines, lineBreakMark, c.cut), c.shown) << c.name;
  // The fourth argument is the mark written for each line break, here '/' in place of
  // lineBreakMark.
  EXPECT_EQ(decodeText("a\nb", "UTF-8", TextLines::Lyric, "/"), "a/b");
}

TEST(TextEncoding, TypedTextRoundTripsOrNamesWhatItCannotHold) {
  // 月 is in each of these encodings, so each must encode it without refusal and decode back to the
  // same text.
  for (const char* encoding : {"Shift-JIS", "EUC-JP", "GBK", "Big5", "EUC-KR", "UTF-8"}) {
    EncodedText typed = encodeText("月 moon", encoding);
    EXPECT_EQ(typed.refused, 0u) << encoding;
    EXPECT_EQ(decodeText(typed.bytes, encoding), "月 moon") << encoding;
  }
  // Ö is the single byte 0xD6 in Windows-1252.
  EXPECT_EQ(encodeText("Ökonomie", "Windows-1252").bytes, "\xD6konomie");

  // A refused encode gives no bytes at all, not the text up to the character it could not hold.
  EncodedText euro = encodeText("price 5 €", "Shift-JIS");
  EXPECT_EQ(euro.refused, U'€');
  EXPECT_TRUE(euro.bytes.empty());
  EXPECT_EQ(encodeText("naïve", "Windows-1251").refused, U'ï');
  EXPECT_EQ(encodeText("夜桜", "Big5").refused, U'桜');  // Big5 writes the traditional 櫻
  // The message names the encoding and shows the character together with its code point.
  EXPECT_EQ(refusedCharacterMessage(U'€', "Shift-JIS"),
            "The song's texts are in Shift-JIS, which cannot hold the character \"€\" (U+20AC).");
  // A control character is given as its code point alone.
  EXPECT_EQ(characterName(U'\t'), "U+0009");
}

// A load and a save change no text's bytes, whatever the encoding and whatever does not decode.
TEST(TextEncoding, UntouchedTextsKeepTheirBytes) {
  // Texts in two encodings, one ending in CR LF, and one whose bytes do not decode, with a byte
  // order mark at its end.
  std::vector<uint8_t> file = songFile({{0x03, bytesIn("夜空ノムコウ", "Shift-JIS")},
                                        {0x05, bytesIn("さくら さくら", "Shift-JIS") + "\r\n"},
                                        {0x01, "\x82\xFF broken \xEF\xBB\xBF"},
                                        {0x06, bytesIn("Подмосковные", "Windows-1251")}});
  Song song;
  load(file, song);
  std::vector<uint8_t> saved;
  ASSERT_TRUE(writeSmf(song, saved));
  // Saving straight after loading writes back the very same bytes.
  EXPECT_EQ(saved, file);
  // Choosing an encoding changes only how texts are shown, so the save after it is still
  // identical.
  ASSERT_TRUE(chooseSongEncoding(song, "Windows-1252"));
  ASSERT_TRUE(writeSmf(song, saved));
  EXPECT_EQ(saved, file);
}

}  // namespace
}  // namespace duzidu
