/*
 * Checks the text of each Event dialog field before Ok builds the event, and returns a message
 * naming the field and what it takes. A small Scanner walks a trimmed view of one text. Each form
 * checker chains its take* steps and succeeds only when the whole text is used up.
 * parameterTextValid picks one checker per ParmKind and pairs it with its message. timeTextValid
 * and positionTextValid add the song's own limits by converting to a tick. checkEventFields runs
 * these in dialog order and stops at the first refusal, which refuse turns into a sentence.
 */
#include "events/eventFieldCheck.h"

#include <cstdint>

#include "model/positionText.h"
#include "model/textEncoding.h"
#include "model/smfFile.h"
#include "model/timing.h"

namespace duzidu {

namespace {

using K = ParmKind;

// Only space and tab count as blanks, and the character tests are plain ASCII comparisons,
// independent of locale.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Reads the form piece by piece; each take* fails without moving when the text does not fit.
class Scanner {
 public:
  // Trimming here means a value followed by trailing blanks still reaches atEnd, and leading
  // blanks never reach a take.
  explicit Scanner(std::string_view text) : text_(trim(text)) {}
  bool atEnd() const { return pos_ == text_.size(); }
  // Returning '\0' at the end makes every character test fail there, so callers need no separate
  // bounds check.
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  void skipBlanks() {
    while (isBlank(peek())) ++pos_;
  }
  // Decimal digits, at most 9 of them.
  bool takeNumber(int64_t* value) {
    // The nine-digit cap keeps n below one billion, so it cannot overflow.
    size_t start = pos_;
    int64_t n = 0;
    while (isDigit(peek()) && pos_ - start < 9) n = n * 10 + (text_[pos_++] - '0');
    // A tenth digit refuses the whole number rather than splitting it: "1234567890" reads nine
    // digits, sees '0' still waiting, restores pos_ and fails.
    if (pos_ == start || isDigit(peek())) {
      pos_ = start;
      return false;
    }
    *value = n;
    return true;
  }
  bool takeNumber(int64_t min, int64_t max, int64_t* value = nullptr) {
    int64_t n = 0;
    // When the number parses but lies out of range, pos_ stays past its digits; every caller
    // treats false as a refusal of the whole text.
    if (!takeNumber(&n) || n < min || n > max) return false;
    if (value) *value = n;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

std::string range(int64_t min, int64_t max) {
  return "must be a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

bool wholeNumber(std::string_view text, int64_t min, int64_t max) {
  Scanner s(text);
  // An optional leading '+' is allowed, so "+7" and " 7 " both pass as 7.
  s.take('+');
  return s.takeNumber(min, max) && s.atEnd();
}

// "A/B" as parsePair reads it: blanks may follow the slash, not precede it.
bool pair(std::string_view text, int64_t aMin, int64_t aMax, int64_t bMin, int64_t bMax,
          int64_t* b = nullptr) {
  Scanner s(text);
  // takeNumber stops at a blank and take('/') then sees that blank, so "6 /8" fails while "6/ 8"
  // passes.
  if (!s.takeNumber(aMin, aMax) || !s.take('/')) return false;
  s.skipBlanks();
  return s.takeNumber(bMin, bMax, b) && s.atEnd();
}

bool noteName(std::string_view text) {
  Scanner s(text);
  char letter = lower(s.peek());
  // take(s.peek()) consumes the letter just checked; at the end peek is '\0', which the range test
  // has already refused.
  if (letter < 'a' || letter > 'g' || !s.take(s.peek())) return false;
  s.take('#');
  s.skipBlanks();
  int64_t octave = 0;
  if (!s.takeNumber(&octave) || !s.atEnd()) return false;
  // The shape alone does not bound the result, so the text is also converted and must give a MIDI
  // note 0-127 with an octave of at least 1.
  int32_t note = parseNoteName(trim(text));
  return octave >= 1 && note >= 0 && note <= 127;
}

// Each run of hex digits between blanks or commas may hold at most two digits: "F07E" fails, while
// "F0 7E" and "F0,7E" pass. Any other character refuses the text, and an empty text passes.
bool hexBytes(std::string_view text) {
  size_t run = 0;
  for (char c : text) {
    if (isHex(c)) {
      if (++run > 2) return false;
    } else if (isBlank(c) || c == ',') {
      run = 0;
    } else {
      return false;
    }
  }
  return true;
}

// "C", or a count of flats or sharps as the field shows it: "3 Flats", "1 Sharp", "2 s".
bool keyName(std::string_view text) {
  Scanner s(text);
  // A leading C must stand alone: "C" passes, "Cm" fails.
  if (lower(s.peek()) == 'c') return s.take(s.peek()) && s.atEnd();
  int64_t count = 0;
  if (!s.takeNumber(0, 7, &count)) return false;
  s.skipBlanks();
  // A bare count passes only when it is zero: "0" passes, "3" fails because it names neither flats
  // nor sharps.
  if (s.atEnd()) return count == 0;
  char letter = lower(s.peek());
  if (letter != 'f' && letter != 's') return false;
  while ((lower(s.peek()) >= 'a' && lower(s.peek()) <= 'z')) s.take(s.peek());
  return s.atEnd();
}

bool keyMode(std::string_view text) {
  std::string word;
  // Case and surrounding blanks are ignored, so " Minor " matches "minor".
  for (char c : trim(text)) word += lower(c);
  return word == "major" || word == "minor" || word == "maj" || word == "min";
}

bool smpteTime(std::string_view text) {
  Scanner s(text);
  // Each part needs no fixed width: "7:5:3" passes just as "07:05:03" does.
  return s.takeNumber(0, 23) && s.take(':') && s.takeNumber(0, 59) && s.take(':') &&
         s.takeNumber(0, 59) && s.atEnd();
}

// BAR:BEAT:TICK, BEAT:TICK or TICK, as parsePosition reads them; bar and beat 0 count as 1.
bool positionText(std::string_view text) {
  Scanner s(text);
  int parts = 0;
  do {
    // Each part is only bounded loosely here; positionTextValid checks it against the song's bars.
    if (!s.takeNumber(0, 99999999)) return false;
    ++parts;
  } while (parts < 3 && s.take(':'));
  return s.atEnd();
}

// [[H:]M:]S[.FRACTION] as parseTime reads it; minutes and seconds after the first part below 60.
bool timeText(std::string_view text) {
  Scanner s(text);
  int64_t first = 0;
  if (!s.takeNumber(0, 99999999, &first)) return false;
  // Seconds are kept as uint64_t because the largest input, 99999999 hours, multiplied by 3600 and
  // then by 1000, still fits in 64 bits.
  uint64_t seconds = static_cast<uint64_t>(first);
  for (int parts = 1; parts < 3 && s.take(':'); ++parts) {
    int64_t next = 0;
    if (!s.takeNumber(0, 59, &next)) return false;
    // Further parts are read as base 60: "1:30:15" gives 1*60+30 = 90, then 90*60+15 = 5415
    // seconds.
    seconds = seconds * 60 + static_cast<uint64_t>(next);
  }
  if (s.take('.')) {
    int64_t fraction = 0;
    // The fraction may be empty ("5." passes), and its value is not needed for the bound.
    if (!s.atEnd() && !s.takeNumber(&fraction)) return false;
  }
  // Milliseconds are 32-bit.
  return s.atEnd() && seconds * 1000 + 999 <= UINT32_MAX;
}

}  // namespace

bool timeTextValid(const Song& song, std::string_view text, std::string* what) {
  const char* need = nullptr;
  if (!timeText(text))
    need = "must be a time such as 00:01:30.250 (minutes and seconds below 60)";
  else if (msToTick(song, parseTime(trim(text))) > lastSongTick)
    need = "lies beyond the last tick a song can hold";
  if (need && what) *what = need;
  return !need;
}

bool positionTextValid(const Song& song, std::string_view text, std::string* what) {
  bool valid = positionText(text);
  if (valid) {
    // The position must exist in the song's bars: beat and tick within their bar and beat, and
    // no later than the last tick a song can hold.
    MusicalTime position = parsePosition(trim(text));
    uint32_t tick = positionToTick(song, position);
    // A round trip through the tick catches parts that overflow their bar or beat, because they
    // land on a tick whose own position reads differently.
    valid = tick <= lastSongTick && tickToPosition(song, tick) == position;
  }
  if (!valid && what)
    *what = "must be BAR:BEAT:TICK with the beat and tick within the song's bar and beat";
  return valid;
}

bool wholeNumberText(std::string_view text, int64_t min, int64_t max, std::string* what) {
  if (wholeNumber(text, min, max)) return true;
  if (what) *what = range(min, max);
  return false;
}

namespace {

// The result joins the parts as "Velocity" + " " + "must be ..." + ".".
FieldRefusal refuse(EventField field, std::string name, const std::string& what) {
  return FieldRefusal{field, name + " " + what + "."};
}

// A field's name for its message: its label without the colon; the unlabelled second fields of
// the key and time signatures by what they hold.
std::string fieldName(const char* label, ParmKind kind) {
  if (kind == K::KeyMode) return "The key's mode";
  if (kind == K::Metronome) return "The metronome";
  std::string name = label ? label : "";
  // "Velocity:" becomes "Velocity"; a null label gives an empty name.
  if (!name.empty() && name.back() == ':') name.pop_back();
  return name;
}

// A field left as set-up filled it from the edited event stands for the event's own value.
bool untouched(ParmKind kind, const std::string& field, const Event& edited) {
  // Comparing with parameterText of the edited event detects a field the user left alone. A shown
  // text of a single blank never counts as untouched, so such a field is still checked.
  std::string shown = parameterText(kind, edited);
  return field == shown && shown != " ";
}

}  // namespace

bool parameterTextValid(ParmKind kind, std::string_view text, std::string* what) {
  // need is filled even for a valid text, but it is only copied to what on a refusal.
  std::string need;
  bool valid = true;
  switch (kind) {
    case K::None:
    // None and Text accept any text.
    case K::Text:
      break;
    case K::SevenBit:
    case K::SecondByte:
      valid = wholeNumber(text, 0, 127);
      need = range(0, 127);
      break;
    case K::Patch:
      valid = wholeNumber(text, 1, 128);
      need = range(1, 128);
      break;
    case K::Port:
      valid = wholeNumber(text, 1, 256);
      need = range(1, 256);
      break;
    case K::FourteenBit:
      valid = wholeNumber(text, 0, 16383);
      need = range(0, 16383);
      break;
    case K::Number16:
      valid = wholeNumber(text, 0, 65535);
      need = range(0, 65535);
      break;
    case K::Tempo:
      valid = wholeNumber(text, slowestTempo, fastestTempo);
      need = range(slowestTempo, fastestTempo) + " (beats per minute)";
      break;
    case K::Note:
      valid = noteName(text);
      need = "must be a note name from C 1 to G 11, such as C 6 or C#4";
      break;
    case K::HexBytes:
      valid = hexBytes(text);
      need = "must be bytes in hexadecimal, such as F0 7E 7F 09 01 F7";
      break;
    case K::Key:
      valid = keyName(text);
      need = "must be C or a number of flats or sharps up to 7, such as 3 Flats or 1 Sharp";
      break;
    case K::KeyMode:
      valid = keyMode(text);
      need = "must be major or minor";
      break;
    case K::TimeSignature: {
      int64_t denominator = 0;
      // A power of two has one set bit, so d & (d - 1) is zero only for those: 8 & 7 = 0 passes, 6
      // & 5 = 4 fails.
      valid = pair(text, 1, 255, 1, 256, &denominator) && (denominator & (denominator - 1)) == 0;
      need = "must be N/D with N from 1 to 255 and D a power of 2 up to 256, such as 6/8";
      break;
    }
    case K::Metronome:
      valid = pair(text, 0, 255, 0, 255);
      need = "must be CLOCKS/32NDS, each from 0 to 255, such as 24/8";
      break;
    case K::SmpteTime:
      valid = smpteTime(text);
      need = "must be HH:MM:SS with hours below 24";
      break;
    case K::SmpteFrames:
      valid = pair(text, 0, 29, 0, 99);
      need = "must be FRAMES/SUBFRAMES with frames from 0 to 29 and subframes from 0 to 99";
      break;
  }
  if (!valid && what) *what = need;
  return valid;
}

FieldRefusal checkEventFields(const EventDialogFields& fields, const Song& song,
                              const Event& edited) {
  // A type index outside the table falls back to type 0, so eventTypes is never indexed outside
  // its bounds.
  int type = fields.type >= 0 && fields.type < eventTypeCount ? fields.type : 0;
  const EventType& t = eventTypes[type];

  // Time: as Ok decides it, the real time when it was changed, else the MIDI time.
  char shown[timeTextSize > positionTextSize ? timeTextSize : positionTextSize];
  uint32_t ms = edited.timeMs;
  std::string what;
  // Real Time counts as changed only when its text differs from the event's own time as formatTime
  // prints it. It is then checked, and its milliseconds replace the event's.
  if (fields.realTime != formatTime(edited.timeMs, shown)) {
    if (!timeTextValid(song, fields.realTime, &what))
      return refuse(EventField::RealTime, "Real Time", what);
    ms = parseTime(trim(fields.realTime));
  }
  // MIDI Time decides the tick only when ms still equals the event's time: Real Time untouched, or
  // retyped to the same milliseconds. Even then, it is checked only when its text differs from the
  // event's own position.
  if (ms == edited.timeMs &&
      fields.midiTime != formatPosition(tickToPosition(song, edited.tick), shown) &&
      !positionTextValid(song, fields.midiTime, &what))
    return refuse(EventField::MidiTime, "MIDI Time", what);

  if (fields.trackShown && !wholeNumber(fields.track, 0, highestTrack))
    return refuse(EventField::Track, "Track", range(0, highestTrack));
  if (t.channel && !wholeNumber(fields.channel, 1, 16))
    return refuse(EventField::Channel, "Channel", range(1, 16));

  // text refers to the dialog's own string, which outlives the loop's initializer list.
  struct Parameter {
    ParmKind kind;
    const char* label;
    const std::string& text;
    EventField field;
  };
  for (const Parameter& p : {Parameter{t.parm1, t.parm1Label, fields.parm1, EventField::Parm1},
                             Parameter{t.parm2, t.parm2Label, fields.parm2, EventField::Parm2}}) {
    // Skipping untouched fields lets an event keep a stored value that the checker for its kind
    // would refuse.
    if (p.kind == K::None || untouched(p.kind, p.text, edited)) continue;
    if (!parameterTextValid(p.kind, p.text, &what))
      return refuse(p.field, fieldName(p.label, p.kind), what);
  }
  // unencodableCharacter returning zero means every character fits the song's encoding. A refusal
  // is pinned to Parm1 with the character named.
  if (char32_t refused = fields.textAsUtf8 ? 0 : unencodableCharacter(fields, song, edited))
    return FieldRefusal{EventField::Parm1,
                        refusedCharacterMessage(refused, song.encoding.name) +
                            " Change it, or choose to store the text as UTF-8."};
  // A default FieldRefusal has field None, which converts to false.
  return FieldRefusal{};
}

}  // namespace duzidu
