/*
 * Maps events to the 23 entries of the type list, turns data bytes into the texts the parameter
 * fields show, and reads typed texts back into bytes. openEventFields resets the fields and calls
 * selectEventType, which takes labels and texts from the chosen entry through parameterText. On
 * Ok, eventFromFields builds a fresh unlinked event from the time, track and channel fields, then
 * runs each parameter through readParameter. readParameter either copies the edited event's bytes
 * when the field still holds set-up's text, or calls parseParameter. Every parameter write goes
 * through setLength, which may move the event, so each caller must carry on with the returned
 * pointer; null means the event is already freed.
 */
#include "events/eventDialog.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "events/displayText.h"
#include "model/positionText.h"
#include "model/textEncoding.h"
#include "model/timing.h"
#include "model/vocabulary.h"
#include "platform/integerText.h"

namespace duzidu {

namespace {

using K = ParmKind;

// Bpm and microseconds per quarter both come from dividing this: 60000000 / 500000 gives 120 bpm,
// and 60000000 / 120 gives 500000.
constexpr uint32_t tempoDivisor = 60000000;  // microseconds per minute
// A Text field shows at most this many bytes, cut earlier by utf8Cut so no UTF-8 character is
// split.
constexpr size_t longestText = 158;
constexpr size_t hexDumpLimit = 154;  // another byte is added while the dump is at most this long

}  // namespace

// The order matters: eventTypeOf keeps the last matching entry, so entries listed after SysEx take
// precedence over it for the events they match.
const EventType eventTypes[eventTypeCount] = {
    {"Note Off", 0x80, false, true, "Note:", K::Note, "Velocity:", K::SecondByte},
    {"Note On", 0x90, false, true, "Note:", K::Note, "Velocity:", K::SecondByte},
    {"Aftertouch", 0xA0, false, true, "Note:", K::Note, "Pressure:", K::SecondByte},
    {"Controller", 0xB0, false, true, "Controller:", K::SevenBit, "Value:", K::SecondByte},
    {"Patch", 0xC0, false, true, "Patch:", K::Patch, nullptr, K::None},
    {"Pressure", 0xD0, false, true, "Pressure:", K::SevenBit, nullptr, K::None},
    {"Pitch Wheel", 0xE0, false, true, "Pitch:", K::FourteenBit, nullptr, K::None},
    {"SysEx", statusSysEx, false, false, "Data:", K::HexBytes, nullptr, K::None},
    {"SysEx cont.", statusSysExCont, false, false, "Data:", K::HexBytes, nullptr, K::None},
    {"Sequence Number", 0x00, true, false, "Number:", K::Number16, nullptr, K::None},
    {"Text", 0x01, true, false, "Text:", K::Text, nullptr, K::None},
    {"Copyright", 0x02, true, false, "Text:", K::Text, nullptr, K::None},
    {"Instrument Name", metaInstrumentName, true, false, "Text:", K::Text, nullptr, K::None},
    {"Lyric", 0x05, true, false, "Text:", K::Text, nullptr, K::None},
    {"Marker", 0x06, true, false, "Text:", K::Text, nullptr, K::None},
    {"Cue Point", 0x07, true, false, "Text:", K::Text, nullptr, K::None},
    {"Port", metaPort, true, false, "Port:", K::Port, nullptr, K::None},
    {"Tempo", metaTempo, true, false, "Tempo:", K::Tempo, nullptr, K::None},
    {"Key Signature", 0x59, true, false, "Key:", K::Key, " ", K::KeyMode},
    {"Time Signature", metaTimeSignature, true, false, "Time sign:", K::TimeSignature, " ",
     K::Metronome},
    {"Track Name", metaTrackName, true, false, "Text:", K::Text, nullptr, K::None},
    {"SMPTE Offset", metaSmpteOffset, true, false, "Time:", K::SmpteTime, "Frames:",
     K::SmpteFrames},
    {"Proprietary", 0x7F, true, false, "Data:", K::HexBytes, nullptr, K::None},
};

// found starts at 0, so an event that matches no entry gets the first entry, Note Off.
int eventTypeOf(const Event& event) {
  int found = 0;
  for (int i = 0; i < eventTypeCount; ++i) {
    const EventType& type = eventTypes[i];
    bool match;
    if (type.meta)
      match = event.status == statusMeta && event.metaType == type.code;
    else if (type.code == statusSysExCont)
      match = event.status == statusSysExCont;
    else
      match = (event.status & 0xF0) == type.code;
    // No break: a later match replaces an earlier one.
    if (match) found = i;
  }
  return found;
}

// The comparison is exact and case-sensitive.
int eventTypeByText(std::string_view text) {
  for (int i = 0; i < eventTypeCount; ++i)
    if (text == eventTypes[i].text) return i;
  return -1;
}

namespace {

std::string decimal(uint32_t value) { return std::to_string(value); }

// Two 32-bit values of at most ten digits each, plus the layout's separators, fit in 32 bytes;
// snprintf cuts anything longer.
std::string format2(const char* layout, uint32_t a, uint32_t b) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, layout, a, b);
  return buffer;
}

// Whether the event's data hold what the kind shows.
bool parameterShown(ParmKind kind, const Event& e) {
  // Guards every read that parameterText makes: a zero tempo would divide by zero there, and a key
  // count outside -7 ... 7 would index keySignatureNames (at count + 7) outside 0 ... 14.
  const uint8_t* d = e.data();
  switch (kind) {
    case K::None: return false;
    case K::HexBytes: return true;
    case K::SevenBit: case K::Patch: case K::Note: case K::Text: case K::Port:
      return e.length >= 1;
    case K::FourteenBit: case K::Number16: case K::KeyMode: case K::TimeSignature:
    case K::SecondByte:
      return e.length >= 2;
    case K::SmpteTime: return e.length >= 3;
    case K::Metronome: return e.length >= 4;
    case K::SmpteFrames: return e.length >= 5;
    case K::Tempo: return e.length >= 3 && (d[0] | d[1] | d[2]) != 0;
    case K::Key: {
      if (e.length < 2) return false;
      int count = static_cast<int8_t>(d[0]);
      return count >= -7 && count <= 7 && d[1] <= 1;
    }
  }
  return false;
}

// Sets the data length; bytes beyond the old length start at 0. Null when memory ran out (the
// event is then freed).
Event* setLength(Event* event, uint32_t length) {
  // Keeping the old length matters: Time Signature and Metronome both ask for 4 bytes, and Key and
  // KeyMode both ask for 2, so the second call in each pair must not disturb the bytes written by
  // the first.
  uint32_t old = event->length;
  Event* resized = resizeEventData(event, length);
  if (!resized) {
    freeEvent(event);
    return nullptr;
  }
  // Zeroing the new bytes gives defined values to the ones that no parameter writes, such as bytes
  // 2 and 3 of a time signature before the metronome is read.
  if (length > old) std::memset(resized->data() + old, 0, length - old);
  return resized;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Masking through uint64_t wraps negative values: -1 gives 0xFF and 0x7F.
uint8_t low8(int64_t value) { return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0xFF); }
uint8_t low7(int64_t value) { return static_cast<uint8_t>(static_cast<uint64_t>(value) & 0x7F); }

// The number of times b can be halved while it is above 1: the exponent of a denominator.
uint8_t denominatorPower(int32_t b) {
  // Capping at 256 keeps the power at 8 or less. For example 4 gives 2, 6 gives 2 (6, 3, 1), and 0
  // or a negative value gives 0.
  if (b > 256) b = 256;
  uint8_t power = 0;
  while (b > 1) {
    b /= 2;
    ++power;
  }
  return power;
}

}  // namespace

std::string parameterText(ParmKind kind, const Event& e) {
  if (kind == K::None) return std::string();
  // An empty text leaves a hex field as it was in fillField, while a single blank replaces the
  // field's old text.
  if (!parameterShown(kind, e)) return kind == K::HexBytes ? std::string() : std::string(" ");
  const uint8_t* d = e.data();
  switch (kind) {
    case K::None: break;
    case K::SevenBit: return decimal(d[0] & 0x7F);
    // Patches are shown counting from 1: byte 0 shows as 1.
    case K::Patch: return decimal((d[0] & 0x7F) + 1u);
    case K::Note: {
      char name[noteNameSize];
      return formatNoteName(d[0] & 0x7F, name);
    }
    // d0 holds the low seven bits and d1 the high ones: bytes 0x00 and 0x40 show 8192.
    case K::FourteenBit: return decimal(d[0] + 128u * d[1]);
    case K::HexBytes: {
      std::string text;
      char pair[4];
      // The limit is checked before each byte is added, and every byte adds 3 characters. After 51
      // bytes the text is 153 long, so one more byte is added, giving 156 characters, and the loop
      // stops at 52 bytes.
      for (uint32_t i = 0; i < e.length && text.size() <= hexDumpLimit; ++i) {
        std::snprintf(pair, sizeof pair, "%02X ", d[i]);
        text += pair;
      }
      return text;
    }
    case K::Number16: return decimal(256u * d[0] + d[1]);
    case K::Text: {
      std::string_view text(reinterpret_cast<const char*>(d), e.length);
      return std::string(text.substr(0, utf8Cut(text, longestText)));
    }
    case K::Port: return decimal(d[0] + 1u);
    // Integer division rounds down: 500000 gives 120, and 600000 gives 100. parameterShown has
    // already ruled out a zero divisor.
    case K::Tempo: return decimal(tempoDivisor / ((d[0] << 16) | (d[1] << 8) | d[2]));
    // parameterShown has already limited the count to -7 ... 7, so the index lies in 0 ... 14.
    case K::Key: return std::string(keySignatureNames[static_cast<int8_t>(d[0]) + 7]).substr(0, 8);
    case K::KeyMode: return d[1] == 0 ? "major" : "minor";
    case K::TimeSignature:
      // A denominator beyond 32 bits is written as a power, as the event list does.
      if (d[1] >= 32) return format2("%u/2^%u", d[0], d[1]);
      return format2("%u/%u", d[0], 1u << d[1]);
    case K::Metronome: return format2("%u/%u", d[2], d[3]);
    case K::SecondByte: return decimal(d[1] & 0x7Fu);
    case K::SmpteTime: {
      char text[16];
      std::snprintf(text, sizeof text, "%02u:%02u:%02u", d[0], d[1], d[2]);
      return text;
    }
    case K::SmpteFrames: return format2("%02u/%02u", d[3], d[4]);
  }
  return std::string(" ");
}

Event* parseParameter(ParmKind kind, std::string_view text, Event* e) {
  // n is parsed once for every kind. Each case takes what it needs: n, the raw text, or a pair
  // from parsePair.
  int64_t n = fieldInteger(text);
  switch (kind) {
    case K::None: return e;
    case K::SevenBit:
      if (!(e = setLength(e, 1))) return nullptr;
      e->data()[0] = low7(n);
      return e;
    case K::Patch:
    case K::Port:
      if (!(e = setLength(e, 1))) return nullptr;
      // Patch and Port are typed counting from 1, and 0 is read as 1, so both 0 and 1 store byte
      // 0. A patch of 129 wraps to low7(128), which is 0.
      if (n == 0) n = 1;
      e->data()[0] = kind == K::Patch ? low7(n - 1) : low8(n - 1);
      return e;
    case K::Note:
      if (!(e = setLength(e, 1))) return nullptr;
      e->data()[0] = low7(parseNoteName(text));
      return e;
    case K::FourteenBit: {
      if (!(e = setLength(e, 2))) return nullptr;
      // Splits into two seven-bit bytes: 8192 becomes d0 0 and d1 64.
      uint32_t value = static_cast<uint32_t>(n);
      e->data()[0] = value & 0x7F;
      e->data()[1] = (value / 128) & 0x7F;
      return e;
    }
    // Each run of hex digits forms one byte, and any other character ends the run. "F0 7" gives F0
    // and 07. "123" gives 0x23, because the earlier digits shift out of the byte.
    case K::HexBytes: {
      std::vector<uint8_t> bytes;
      bool inRun = false;
      for (char c : text) {
        int digit = hexDigit(c);
        if (digit < 0) {
          inRun = false;
        } else if (!inRun) {
          bytes.push_back(static_cast<uint8_t>(digit));
          inRun = true;
        } else {
          bytes.back() = static_cast<uint8_t>(bytes.back() << 4 | digit);
        }
      }
      if (!(e = setLength(e, static_cast<uint32_t>(bytes.size())))) return nullptr;
      if (!bytes.empty()) std::memcpy(e->data(), bytes.data(), bytes.size());
      return e;
    }
    case K::Number16: {
      if (!(e = setLength(e, 2))) return nullptr;
      uint32_t value = static_cast<uint32_t>(n);
      e->data()[0] = (value / 256) & 0xFF;
      e->data()[1] = value & 0xFF;
      return e;
    }
    case K::Text:
      if (!(e = setLength(e, static_cast<uint32_t>(text.size())))) return nullptr;
      if (!text.empty()) std::memcpy(e->data(), text.data(), text.size());
      return e;
    case K::Tempo: {
      if (!(e = setLength(e, 3))) return nullptr;
      // A value of 0 or below, or one above 60000000, reads as 120 bpm. A typed 90 stores 666666
      // microseconds.
      if (n <= 0 || n > tempoDivisor) n = 120;
      uint32_t perQuarter = tempoDivisor / static_cast<uint32_t>(n);
      e->data()[0] = (perQuarter >> 16) & 0xFF;
      e->data()[1] = (perQuarter >> 8) & 0xFF;
      e->data()[2] = perQuarter & 0xFF;
      return e;
    }
    case K::Key: {
      if (!(e = setLength(e, 2))) return nullptr;
      // n is the number of accidentals. The first letter in the text picks the sign: "3 flats"
      // gives -3, "2 sharps" gives 2, and text without an f or s letter first gives 0.
      if (n < 0 || n > 7) n = 0;
      char letter = 0;
      for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
          letter = c;
          break;
        }
      int count = letter == 'F' || letter == 'f'   ? -static_cast<int>(n)
                  : letter == 'S' || letter == 's' ? static_cast<int>(n)
                                                   : 0;
      e->data()[0] = static_cast<uint8_t>(count);
      return e;
    }
    case K::KeyMode:
      if (!(e = setLength(e, 2))) return nullptr;
      // Only the second character decides the mode: "minor" gives 1, while "major" or an empty
      // field gives 0.
      e->data()[1] = text.size() >= 2 && (text[1] == 'i' || text[1] == 'I') ? 1 : 0;
      return e;
    case K::TimeSignature: {
      NumberPair pair = parsePair(text);
      if (!(e = setLength(e, 4))) return nullptr;
      e->data()[0] = low8(pair.a);
      e->data()[1] = denominatorPower(pair.b);
      return e;
    }
    case K::Metronome: {
      NumberPair pair = parsePair(text);
      if (!(e = setLength(e, 4))) return nullptr;
      e->data()[2] = low8(pair.a);
      e->data()[3] = low8(pair.b);
      return e;
    }
    case K::SecondByte:
      if (!(e = setLength(e, 2))) return nullptr;
      e->data()[1] = low7(n);
      return e;
    case K::SmpteTime: {
      if (!(e = setLength(e, 5))) return nullptr;
      // parseTime yields milliseconds; the whole seconds are split into hours, minutes and
      // seconds, with the hours wrapping at 256.
      uint32_t seconds = parseTime(text) / 1000;
      e->data()[0] = (seconds / 60 / 60) & 0xFF;
      e->data()[1] = static_cast<uint8_t>(seconds / 60 % 60);
      e->data()[2] = static_cast<uint8_t>(seconds % 60);
      return e;
    }
    case K::SmpteFrames: {
      NumberPair pair = parsePair(text);
      if (!(e = setLength(e, 5))) return nullptr;
      e->data()[3] = low8(pair.a);
      e->data()[4] = low8(pair.b);
      return e;
    }
  }
  return e;
}

namespace {

// An empty text leaves the field as it was.
void fillField(std::string& field, ParmKind kind, const Event& edited) {
  // A hex field whose event has no bytes gets an empty text here, so it keeps what it held.
  std::string text = parameterText(kind, edited);
  if (!text.empty()) field = std::move(text);
}

}  // namespace

void selectEventType(EventDialogFields& fields, const Song& song, const Event& edited, int type) {
  // An index outside the list falls back to the edited event's own type.
  if (type < 0 || type >= eventTypeCount) type = eventTypeOf(edited);
  fields.type = type;
  const EventType& t = eventTypes[type];
  fields.parm1Label = t.parm1Label;
  fillField(fields.parm1, t.parm1, edited);
  fields.parm2Shown = t.parm2Label != nullptr;
  if (fields.parm2Shown) {
    fields.parm2Label = t.parm2Label;
    fillField(fields.parm2, t.parm2, edited);
  }
  fields.channelShown = t.channel;
  // Channels are shown counting from 1: status nibble 0 shows as 1.
  if (t.channel) fields.channel = decimal((edited.status & 0x0Fu) + 1);
  fields.trackShown = song.format != 0;
  if (fields.trackShown) fields.track = std::to_string(edited.track);
}

void openEventFields(EventDialogFields& fields, const Song& song, const Event& edited) {
  // Resetting first ensures that no value from an earlier opening stays in the fields.
  fields = EventDialogFields();
  selectEventType(fields, song, edited, eventTypeOf(edited));
  char position[positionTextSize];
  char time[timeTextSize];
  fields.midiTime = formatPosition(tickToPosition(song, edited.tick), position);
  fields.realTime = formatTime(edited.timeMs, time);
}

namespace {

// A field left as set-up filled it from the edited event: the edited bytes are kept whole,
// including what the field was too short to show.
// A tempo too: its text rounds to whole beats per minute, which would change the tempo (and at
// the slowest tempi not fit the event at all) on an Ok that changed something else.
bool keepsEditedBytes(ParmKind kind, const std::string& field, const Event& edited) {
  // Only hex dumps, texts and the tempo of a real tempo event are kept byte for byte. Every other
  // kind is read back from its field.
  if (kind != K::HexBytes && kind != K::Text && !(kind == K::Tempo && edited.isMeta(metaTempo)))
    return false;
  return parameterShown(kind, edited) && field == parameterText(kind, edited);
}

// Blanks around a typed time do not count (a blank after a fraction would shift its digits).
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

Event* readParameter(ParmKind kind, const std::string& field, const Song& song,
                     const Event& edited, Event* e) {
  // A typed text is stored in the song's encoding. When that encoding refuses a character, the
  // field's UTF-8 bytes are stored as they were typed.
  if (kind == K::Text && !keepsEditedBytes(kind, field, edited)) {
    EncodedText encoded = encodeText(field, song.encoding.name);
    return parseParameter(kind, encoded.refused ? field : encoded.bytes, e);
  }
  if (!keepsEditedBytes(kind, field, edited)) return parseParameter(kind, field, e);
  // The edited event's full data are copied, including bytes beyond what the field could show.
  if (!(e = setLength(e, edited.length))) return nullptr;
  if (edited.length) std::memcpy(e->data(), edited.data(), edited.length);
  return e;
}

}  // namespace

char32_t unencodableCharacter(const EventDialogFields& fields, const Song& song,
                              const Event& edited) {
  if (fields.type < 0 || fields.type >= eventTypeCount) return 0;
  if (eventTypes[fields.type].parm1 != K::Text) return 0;
  if (keepsEditedBytes(K::Text, fields.parm1, edited)) return 0;
  // refused holds the first character the encoding could not take, or 0 when every character was
  // encoded.
  return encodeText(fields.parm1, song.encoding.name).refused;
}

Event* eventFromFields(const EventDialogFields& fields, const Song& song, const Event& edited) {
  // An index outside the list builds a Note Off, entry 0.
  int type = fields.type >= 0 && fields.type < eventTypeCount ? fields.type : 0;
  const EventType& t = eventTypes[type];

  int64_t track = 0;
  if (song.format != 0) {
    track = fieldInteger(fields.track);
    // Ok is refused only by a track outside 0 ... highestTrack. Format 0 always uses track 0 and
    // ignores the field.
    if (track < 0 || track > highestTrack) return nullptr;
  }

  Event* e = newEvent(0);
  if (!e) return nullptr;
  // The new event starts detached, with index and meta type cleared, before any field is read into
  // it.
  e->index = 0;
  e->unlink();
  e->metaType = 0;

  // The real time wins when both time fields were changed.
  uint32_t ms = parseTime(trimBlanks(fields.realTime));
  uint32_t tick;
  // The real time wins whenever it differs from the edited event's. If the position text is also
  // unchanged, the edited tick is kept exactly, because turning the position back into a tick
  // might not give the same tick.
  if (ms == edited.timeMs) {
    MusicalTime position = parsePosition(trimBlanks(fields.midiTime));
    tick = position == tickToPosition(song, edited.tick) ? edited.tick : positionToTick(song, position);
  } else {
    tick = msToTick(song, ms);
  }
  e->tick = tick;
  // The milliseconds are worked out again from the chosen tick, so both times agree even when the
  // typed time fell between ticks.
  e->timeMs = tickToMs(song, tick);
  e->track = static_cast<int16_t>(track);

  if (t.meta) {
    e->status = statusMeta;
    e->metaType = t.code;
  } else {
    e->status = t.code;
    // The channel field counts from 1 and is masked to four bits: a typed 16 gives nibble 0x0F,
    // and a typed 0 also wraps to 0x0F.
    if (t.channel)
      e->status |= static_cast<uint8_t>(static_cast<uint64_t>(fieldInteger(fields.channel) - 1) &
                                        0x0F);
  }

  // Parm1 is read before Parm2, and both write into the same event. Each read may move the event,
  // so the pointer is replaced each time; null means it was freed.
  if (t.parm1 != K::None && !(e = readParameter(t.parm1, fields.parm1, song, edited, e)))
    return nullptr;
  if (t.parm2 != K::None && !(e = readParameter(t.parm2, fields.parm2, song, edited, e)))
    return nullptr;
  return e;
}

}  // namespace duzidu
