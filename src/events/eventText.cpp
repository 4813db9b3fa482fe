/*
 * Renders an event as two fixed-size C strings, a name column and a parameters column, each text
 * starting with a blank. eventText routes by status: channel messages go to channelText, SysEx to
 * a hex dump, meta events to metaText, and anything else shows as an unknown status. Appender
 * keeps every write inside eventNameSize and eventParamsSize, cutting the text short rather than
 * overrunning. Data too short or out of range for its type is shown as invalidParamsText instead
 * of values.
 */
#include "events/eventText.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "events/displayText.h"
#include "model/positionText.h"
#include "model/vocabulary.h"

namespace duzidu {

namespace {

// Most bytes of a text meta event shown after its leading blank.
constexpr std::size_t textShown = 158;
// A dump stops adding bytes once its text is longer than this, leaving room for "...".
constexpr std::size_t dumpLimit = 154;

// Appends to a fixed buffer, always NUL-terminated, never past its end.
class Appender {
 public:
  // size must be at least 1: byte 0 is written at once, and every later bound subtracts 1 from
  // size_.
  Appender(char* buffer, std::size_t size) : buffer_(buffer), size_(size) { buffer_[0] = '\0'; }

  std::size_t length() const { return length_; }

  void add(const char* text) { add(text, std::strlen(text)); }
  void add(const char* text, std::size_t count) {
    // Whatever does not fit is dropped, leaving one byte for the NUL.
    if (count > size_ - 1 - length_) count = size_ - 1 - length_;
    std::memcpy(buffer_ + length_, text, count);
    length_ += count;
    buffer_[length_] = '\0';
  }
  [[gnu::format(printf, 2, 3)]] void format(const char* layout, ...) {
    va_list args;
    va_start(args, layout);
    // vsnprintf returns the full length it wanted, so when it was cut, length_ moves only to the
    // last byte before the NUL. With size 10 and length 6, writing "12345" keeps three characters
    // and leaves length at 9.
    int written = std::vsnprintf(buffer_ + length_, size_ - length_, layout, args);
    va_end(args);
    if (written > 0) {
      std::size_t count = static_cast<std::size_t>(written);
      length_ += count < size_ - length_ ? count : size_ - 1 - length_;
    }
  }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
};

void dumpBytes(Appender& out, const uint8_t* data, uint32_t length) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < length; ++i) {
    // The check comes before each 3-character pair, so the text may pass dumpLimit by up to three
    // characters before "..." is added.
    if (out.length() > dumpLimit) {
      out.add("...");
      return;
    }
    const char pair[3] = {hex[data[i] >> 4], hex[data[i] & 0xF], ' '};
    out.add(pair, 3);
  }
}

void copyText(Appender& out, const uint8_t* data, uint32_t length) {
  out.add(" ");
  if (length == 0) return;
  // A zero byte ends the visible text.
  const void* zero = std::memchr(data, 0, length);
  // Bytes from the first zero on are not shown: "AB\0CD" shows "AB".
  std::size_t visible = zero ? static_cast<std::size_t>(static_cast<const uint8_t*>(zero) - data)
                             : length;
  const char* text = reinterpret_cast<const char*>(data);
  // utf8Cut gives how many of the visible bytes to copy within textShown.
  out.add(text, utf8Cut({text, visible}, textShown));
}

const char* metaName(uint8_t type) {
  switch (type) {
    case 0x00: return " Seq Number";
    case 0x01: return " Text";
    case 0x02: return " Copyright";
    case 0x03: return " Track Name";
    case 0x04: return " Instrument Name";
    case 0x05: return " Lyric";
    case 0x06: return " Marker";
    case 0x07: return " Cue Point";
    case 0x21: return " Port";
    case 0x51: return " Tempo";
    case 0x54: return " SMPTE Offset";
    case 0x58: return " Time Signature";
    case 0x59: return " Key Signature";
    case 0x7F: return " Proprietary";
    default: return " Unknown Meta";
  }
}

void metaText(const Event& event, Appender& name, Appender& params) {
  const uint8_t* d = event.data();
  const uint32_t length = event.length;
  const uint8_t type = event.metaType;
  name.add(metaName(type));
  switch (type) {
    case 0x00:
      if (length < 2) break;
      // Two bytes, high byte first: 0x01 0x02 gives 258.
      params.format(" %5u", 256u * d[0] + d[1]);
      return;
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x07:
      copyText(params, d, length);
      return;
    case 0x21:
      if (length < 1) break;
      // The stored port number is shown one higher, so byte 0 shows as 1.
      params.format(" %3u", d[0] + 1u);
      return;
    case 0x51: {
      if (length < 3) break;
      // Microseconds per quarter note in 24 bits, high byte first. Integer division gives 60000000
      // / 500000 = 120 bpm, and a zero tempo is shown as invalid.
      uint32_t tempo = 65536u * d[0] + 256u * d[1] + d[2];
      if (tempo == 0) break;
      params.format(" %ubpm", 60000000u / tempo);
      return;
    }
    case 0x54:
      if (length < 5) break;
      params.format(" %02u:%02u:%02u.%02u/%02u", d[0], d[1], d[2], d[3], d[4]);
      return;
    case 0x58:
      if (length < 4) break;
      // The denominator is stored as a power of two: 3 shows as 8. Exponents of 32 and above are
      // printed as 2^n, because shifting a 32-bit value that far is undefined.
      if (d[1] < 32) {
        params.format(" %u/%u %u/%u", d[0], 1u << d[1], d[2], d[3]);
      } else {
        params.format(" %u/2^%u %u/%u", d[0], d[1], d[2], d[3]);
      }
      return;
    case 0x59: {
      if (length < 2) break;
      // The first byte is a signed count: sharps above zero, flats below. Counts -7..7 index the
      // table at 0..14, and the second byte is 0 for major and 1 for minor.
      int count = static_cast<int8_t>(d[0]);
      if (count < -7 || count > 7 || d[1] > 1) break;
      params.add(" ");
      params.add(keySignatureNames[count + 7]);
      params.add(d[1] == 0 ? " major" : " minor");
      return;
    }
    case 0x7F:
      dumpBytes(params, d, length);
      return;
    default:
      params.format(" 0x%X", type);
      return;
  }
  // Reached only through a break, when the data is too short or out of range for its type.
  params.add(invalidParamsText);
}

// Channel messages: every data byte used must be below 0x80 and present.
bool channelDataValid(const Event& event, uint32_t used) {
  if (event.length < used) return false;
  for (uint32_t i = 0; i < used; ++i) {
    if (event.data()[i] >= 0x80) return false;
  }
  return true;
}

void channelText(const Event& event, Appender& name, Appender& params) {
  static constexpr const char* names[] = {" Note Off", " Note On",  " Aftertouch", " Controller",
                                          " Patch",    " Pressure", " Pitch Wheel"};
  // Only called for statuses 0x80-0xEF, so the high nibble 8..E gives kind 0..6, matching names.
  const int kind = (event.status >> 4) - 8;
  // Program (4) and channel pressure (5) carry one data byte; the others carry two.
  const uint32_t used = kind == 4 || kind == 5 ? 1 : 2;
  name.add(names[kind]);
  if (!channelDataValid(event, used)) {
    params.add(invalidParamsText);
    return;
  }
  const uint8_t* d = event.data();
  switch (kind) {
    case 0: case 1: case 2: {
      char note[noteNameSize];
      params.format(" %s  %3u", formatNoteName(d[0], note), d[1]);
      return;
    }
    case 3: {
      char controller[controllerTextSize];
      params.add(formatControllerName(d[0], controller));
      params.format(" %3u", d[1]);
      return;
    }
    case 4: {
      char patch[patchTextSize];
      params.add(formatPatch(d[0], 0xFF, patch));
      return;
    }
    case 5:
      params.format(" %3u", d[0]);
      return;
    default:
      // Pitch wheel is 14 bits, low byte first: 0x00 0x40 gives 8192, the centre.
      params.format(" %5u", d[0] + 128u * d[1]);
      return;
  }
}

}  // namespace

void eventText(const Event& event, char* name, char* params) {
  Appender nameOut(name, eventNameSize);
  Appender paramsOut(params, eventParamsSize);
  const uint8_t status = event.status;
  if (status >= 0x80 && status <= 0xEF) {
    channelText(event, nameOut, paramsOut);
  } else if (status == statusSysEx || status == statusSysExCont) {
    nameOut.add(status == statusSysEx ? " SysEx" : " SysEx Cont.");
    paramsOut.add(status == statusSysEx ? " F0 " : " F7 ");
    dumpBytes(paramsOut, event.data(), event.length);
  } else if (status == statusMeta) {
    metaText(event, nameOut, paramsOut);
  } else {
    nameOut.add(" Unknown Status");
    paramsOut.format(" 0x%X", status);
  }
}

}  // namespace duzidu
