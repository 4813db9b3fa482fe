/*
 * Classifies events into kinds, decides whether an EventFilter lets an event through, and turns
 * the filter's choices into and out of the comma-separated texts the command-line tool takes.
 * Kinds are bits of a uint32_t, channels bits of a uint16_t and controllers a 128-bit set. split
 * and parseSpan serve the three parsers, and spansText prints runs of bits for both list printers.
 * kindOf is shared by passes and by anything that needs an event's kind.
 */
#include "events/eventFilter.h"

#include <cstdlib>
#include <vector>

#include "platform/integerText.h"

namespace duzidu {

// Index k here is the kind's bit position in parseEventKinds and eventKindsText, so the order must
// follow EventKind.
const EventKindName eventKindNames[eventKindCount] = {
    {"notes", "Notes"},
    {"pressure", "Pressure"},
    {"controllers", "Controllers"},
    {"program", "Program"},
    {"pitchbend", "Pitch bend"},
    {"sysex", "SysEx"},
    {"text", "Text"},
    {"copyright", "Copyright"},
    {"trackname", "Track name"},
    {"instrument", "Instrument name"},
    {"lyric", "Lyric"},
    {"marker", "Marker"},
    {"cue", "Cue point"},
    {"tempo", "Tempo"},
    {"timesig", "Time signature"},
    {"keysig", "Key signature"},
    {"smpte", "SMPTE offset"},
    {"port", "Port"},
    {"othermeta", "Other meta"},
};

namespace {

// Nineteen kinds fit in 32 bits, so every shift stays in range.
constexpr uint32_t bit(EventKind kind) { return 1u << static_cast<int>(kind); }

// textKinds is the seven text meta kinds.
constexpr uint32_t textKinds = bit(EventKind::Text) | bit(EventKind::Copyright) |
                               bit(EventKind::TrackName) | bit(EventKind::InstrumentName) |
                               bit(EventKind::Lyric) | bit(EventKind::Marker) |
                               bit(EventKind::CuePoint);
// metaKinds is textKinds plus the other meta kinds; channel messages and SysEx stay out.
constexpr uint32_t metaKinds = textKinds | bit(EventKind::Tempo) | bit(EventKind::TimeSignature) |
                               bit(EventKind::KeySignature) | bit(EventKind::SmpteOffset) |
                               bit(EventKind::Port) | bit(EventKind::OtherMeta);

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t end = text.find(separator, start);
    // Empty parts are kept: "a,,b" gives "a", "", "b", and an empty text gives one empty part.
    // Every caller then refuses those as not a number or not a name.
    parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// "N" or "N-M" within lowest ... highest, as written (not reversed); false when it is not one.
bool parseSpan(std::string_view text, int lowest, int highest, int* low, int* high) {
  auto number = [&](std::string_view digits, int* value) {
    // At most three digits, so strtol cannot overflow, and "0127" is refused as too long.
    if (digits.empty() || digits.size() > 3 || !allDigits(digits)) return false;
    *value = static_cast<int>(std::strtol(std::string(digits).c_str(), nullptr, 10));
    return *value >= lowest && *value <= highest;
  };
  size_t dash = text.find('-');
  if (dash == std::string_view::npos) {
    if (!number(text, low)) return false;
    *high = *low;
    return true;
  }
  // "20-31" gives 20 and 31. "31-20" is refused for running backwards. "-5" fails on its empty
  // first part, and "1-2-3" fails on the non-digit dash in "2-3".
  return number(text.substr(0, dash), low) && number(text.substr(dash + 1), high) &&
         *low <= *high;
}

// Runs of set bits as "a-b,c", counting from `base`.
template <typename Bits>
std::string spansText(const Bits& bits, int size, int base) {
  std::string text;
  for (int i = 0; i < size;) {
    if (!bits(i)) {
      ++i;
      continue;
    }
    int end = i;
    while (end + 1 < size && bits(end + 1)) ++end;
    if (!text.empty()) text += ',';
    text += std::to_string(i + base);
    if (end > i) text += '-' + std::to_string(end + base);
    i = end + 1;
  }
  return text;
}

// Statuses from 0xF0 up are SysEx, SysEx continuations or meta events, none of which carry a
// channel.
bool isChannelMessage(const Event& event) { return event.status >= 0x80 && event.status <= 0xEF; }

}  // namespace

EventKind kindOf(const Event& event) {
  if (isChannelMessage(event)) {
    switch (event.status & 0xF0) {
      case 0x80:
      case 0x90: return EventKind::Note;
      case 0xB0: return EventKind::Controller;
      case 0xC0: return EventKind::Program;
      case 0xE0: return EventKind::PitchBend;
      // 0xA0 (per-key) and 0xD0 (per-channel) are the two remaining channel types, both Pressure.
      default: return EventKind::Pressure;
    }
  }
  // Every status that is neither a channel message nor meta is SysEx, continuation included.
  if (event.status != statusMeta) return EventKind::SysEx;
  switch (event.metaType) {
    case 0x01: return EventKind::Text;
    case 0x02: return EventKind::Copyright;
    case metaTrackName: return EventKind::TrackName;
    case metaInstrumentName: return EventKind::InstrumentName;
    case 0x05: return EventKind::Lyric;
    case 0x06: return EventKind::Marker;
    case 0x07: return EventKind::CuePoint;
    case metaTempo: return EventKind::Tempo;
    case metaTimeSignature: return EventKind::TimeSignature;
    case 0x59: return EventKind::KeySignature;
    case metaSmpteOffset: return EventKind::SmpteOffset;
    case metaPort: return EventKind::Port;
    default: return EventKind::OtherMeta;
  }
}

void EventFilter::setKind(EventKind kind, bool shown) {
  if (shown)
    kinds |= bit(kind);
  else
    kinds &= ~bit(kind);
}

bool EventFilter::narrows() const {
  // A controller subset narrows only while the Controller kind is shown, since otherwise no
  // controller passes anyway.
  return kinds != allKinds || channels != allChannels || found.has_value() ||
         (showsKind(EventKind::Controller) && !controllers.all());
}

bool EventFilter::passes(const Event& event) const {
  const EventKind kind = kindOf(event);
  if (!showsKind(kind)) return false;
  // A controller event without a data byte never passes. The number is masked to seven bits so it
  // indexes the 128-bit set.
  if (kind == EventKind::Controller && (event.length < 1 || !controllers[event.data()[0] & 0x7F]))
    return false;
  if (channels != allChannels &&
      (!isChannelMessage(event) || !(channels & (1u << (event.status & 0x0F)))))
    return false;
  return !found || found->matches(event, foundEncoding);
}

bool parseControllerNumbers(std::string_view text, std::bitset<128>* numbers,
                            std::string* error) {
  if (text.empty()) {
    numbers->set();
    return true;
  }
  // Spans are ORed into a cleared set, so overlapping or repeated spans are harmless.
  numbers->reset();
  for (std::string_view part : split(text, ',')) {
    int low = 0;
    int high = 0;
    if (!parseSpan(part, 0, 127, &low, &high)) {
      if (error)
        *error = "a controller is a number 0-127 or a range of them as 20-31, not \"" +
                 std::string(part) + "\"";
      return false;
    }
    for (int n = low; n <= high; ++n) numbers->set(static_cast<size_t>(n));
  }
  return true;
}

bool parseEventKinds(std::string_view text, EventFilter& filter, std::string* error) {
  auto refuse = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  if (text.empty()) return refuse("no kind of event given");
  uint32_t kinds = 0;
  std::bitset<128> someControllers;
  bool everyController = false;
  bool takingNumbers = false;  // after "controllers:N", until the next word
  // With "controllers:7,10,notes", "controllers:7" sets the kind and number 7 and starts taking
  // numbers. "10" is then a controller number, and "notes" ends the run.
  for (std::string_view word : split(text, ',')) {
    if (takingNumbers && !word.empty() && word[0] >= '0' && word[0] <= '9') {
      std::bitset<128> numbers;
      if (!parseControllerNumbers(word, &numbers, error)) return false;
      someControllers |= numbers;
      continue;
    }
    takingNumbers = false;
    if (size_t colon = word.find(':'); colon != std::string_view::npos) {
      if (word.substr(0, colon) != eventKindNames[static_cast<int>(EventKind::Controller)].word)
        return refuse("only controllers take numbers, not \"" + std::string(word) + "\"");
      std::bitset<128> numbers;
      std::string_view first = word.substr(colon + 1);
      if (first.empty() || !parseControllerNumbers(first, &numbers, error))
        return first.empty() ? refuse("controllers: needs a number") : false;
      someControllers |= numbers;
      kinds |= bit(EventKind::Controller);
      takingNumbers = true;
      continue;
    }
    if (word == "all") {
      kinds |= EventFilter::allKinds;
      everyController = true;
      continue;
    }
    if (word == "texts") {
      kinds |= textKinds;
      continue;
    }
    if (word == "meta") {
      kinds |= metaKinds;
      continue;
    }
    int found = -1;
    for (int k = 0; k < eventKindCount; ++k)
      if (word == eventKindNames[k].word) found = k;
    if (found < 0) return refuse("not a kind of event: \"" + std::string(word) + "\"");
    kinds |= 1u << found;
    // A bare "controllers" selects every controller, overriding any numbers given with
    // "controllers:N".
    if (found == static_cast<int>(EventKind::Controller)) everyController = true;
  }
  // filter is written only after every word parsed, so a refusal leaves it unchanged.
  filter.kinds = kinds;
  // With no numbers collected the set becomes every controller, so a filter never shows the kind
  // with no controllers.
  filter.controllers = everyController || someControllers.none() ? std::bitset<128>().set()
                                                                 : someControllers;
  return true;
}

bool parseChannels(std::string_view text, uint16_t* channels, std::string* error) {
  // Only the exact word "all" is taken; an empty text splits into one empty part and is refused.
  if (text == "all") {
    *channels = EventFilter::allChannels;
    return true;
  }
  uint16_t chosen = 0;
  for (std::string_view part : split(text, ',')) {
    int low = 0;
    int high = 0;
    if (!parseSpan(part, 1, 16, &low, &high)) {
      if (error)
        *error = "a channel is a number 1-16 or a range of them as 1-9, not \"" +
                 std::string(part) + "\"";
      return false;
    }
    // Channel c sets bit c-1: channels 1-2 give 0x0003.
    for (int c = low; c <= high; ++c) chosen = static_cast<uint16_t>(chosen | (1u << (c - 1)));
  }
  *channels = chosen;
  return true;
}

std::string controllerNumbersText(const std::bitset<128>& numbers) {
  return spansText([&](int i) { return numbers[static_cast<size_t>(i)]; }, 128, 0);
}

std::string channelsText(uint16_t channels) {
  if (channels == EventFilter::allChannels) return "all";
  // A channel set of zero gives an empty text.
  return spansText([&](int i) { return (channels >> i) & 1; }, 16, 1);
}

std::string eventKindsText(const EventFilter& filter) {
  // "all" needs both every kind and every controller; otherwise the kinds are listed, and only the
  // controllers word carries the numbers.
  if (filter.kinds == EventFilter::allKinds && filter.controllers.all()) return "all";
  std::string text;
  for (int k = 0; k < eventKindCount; ++k) {
    if (!(filter.kinds & (1u << k))) continue;
    if (!text.empty()) text += ',';
    text += eventKindNames[k].word;
    if (k == static_cast<int>(EventKind::Controller) && !filter.controllers.all())
      text += ':' + controllerNumbersText(filter.controllers);
  }
  return text;
}

std::string filterSummary(const EventFilter& filter) {
  std::string text;
  // Each part appears only where the filter narrows, and parts join with "; ". A filter that
  // passes everything gives an empty summary.
  if (filter.kinds != EventFilter::allKinds || !filter.controllers.all())
    text = filter.kinds ? eventKindsText(filter) : "no kinds";
  if (filter.channels != EventFilter::allChannels) {
    if (!text.empty()) text += "; ";
    text += filter.channels ? "channels " + channelsText(filter.channels) : "no channels";
  }
  if (filter.found) {
    if (!text.empty()) text += "; ";
    text += "found: " + findQueryText(*filter.found);
  }
  return text;
}

}  // namespace duzidu
