// The event list's filter: which kinds of events, which controllers and which channels it shows
// (the track list's selection chooses the tracks, as without a filter), and, after Find's "Mark
// all found", the events a query matches. Range edits take it along to touch only what it passes.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "events/findQuery.h"
#include "model/song.h"

namespace duzidu {

enum class EventKind : uint8_t {
  Note,        // Note On and Note Off
  Pressure,    // both kinds: per key (aftertouch) and per channel
  Controller,
  Program,
  PitchBend,
  SysEx,       // SysEx and its continuations
  Text,        // the text meta events, types 1-7
  Copyright,
  TrackName,
  InstrumentName,
  Lyric,
  Marker,
  CuePoint,
  Tempo,
  TimeSignature,
  KeySignature,
  SmpteOffset,
  Port,
  OtherMeta,   // sequence number, End of Track, proprietary and every other meta type
};
inline constexpr int eventKindCount = 19;

struct EventKindName {
  const char* word;   // as the command-line tool takes it: "notes", "pitchbend"
  const char* label;  // as the filter dialog shows it: "Notes", "Pitch bend"
};
extern const EventKindName eventKindNames[eventKindCount];

EventKind kindOf(const Event& event);

struct EventFilter {
  static constexpr uint32_t allKinds = (1u << eventKindCount) - 1;
  static constexpr uint16_t allChannels = 0xFFFF;

  uint32_t kinds = allKinds;          // bit (1 << EventKind)
  std::bitset<128> controllers = std::bitset<128>().set();  // of the Controller kind
  uint16_t channels = allChannels;    // bit (1 << channel 0-15)
  // Mark all found: only the events this query matches, their texts read in `foundEncoding`.
  std::optional<FindQuery> found;
  std::string foundEncoding;

  bool showsKind(EventKind kind) const { return kinds & (1u << static_cast<int>(kind)); }
  void setKind(EventKind kind, bool shown);
  // Passes less than every event.
  bool narrows() const;
  // A channel choice narrower than all 16 leaves out the events without a channel (SysEx and
  // meta events): a filter of channel 2 is the events of channel 2, and an edit through it keeps
  // the tempo and the names.
  bool passes(const Event& event) const;
  bool operator==(const EventFilter&) const = default;
};

// The kinds as the tool's --only takes them: words of eventKindNames joined by commas, "texts"
// for the seven text kinds, "meta" for every meta kind, "all" for every kind, and "controllers:N,N-M,..." for some
// controllers only (the numbers up to the next word are its). Sets the kinds and controllers of
// `filter`; false with the reason when a word is not one.
bool parseEventKinds(std::string_view text, EventFilter& filter, std::string* error);
// Channels 1-16 as "1-9,11-16" (or "all"); false with the reason when the text is not a list of them.
bool parseChannels(std::string_view text, uint16_t* channels, std::string* error);
// Controller numbers as "7,10,20-31"; an empty text is every controller.
bool parseControllerNumbers(std::string_view text, std::bitset<128>* numbers, std::string* error);

// The texts parseEventKinds, parseChannels and parseControllerNumbers read back to the same
// choice: "notes,controllers:7,10", "1-9,11-16", "7,10". Every kind or channel is "all".
std::string eventKindsText(const EventFilter& filter);
std::string channelsText(uint16_t channels);
std::string controllerNumbersText(const std::bitset<128>& numbers);

// What the filter lets through in a few words, for the event list's title: "notes,
// controllers:7,10; channels 1-9,11-16; found: Note C 6".
std::string filterSummary(const EventFilter& filter);

}  // namespace duzidu
