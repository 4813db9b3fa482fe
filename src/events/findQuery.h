// What Find looks for: one kind of event and a value or range of it, or a piece of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/song.h"

namespace duzidu {

enum class FindKind { Note, Controller, Program, PitchBend, Text };
inline constexpr int findKindCount = 5;
// "Note", "Controller", "Program", "Pitch bend", "Text", by FindKind.
extern const char* const findKindNames[findKindCount];

// Values as the event list shows them: keys 0-127 (typed as note names, "C 6" is 60), controller
// values 0-127, programs 1-128, pitch bend 0-16383.
struct FindQuery {
  FindQuery() = default;
  // Every value of the kind.
  explicit FindQuery(FindKind kind);
  FindQuery(FindKind kind, int32_t low, int32_t high, int32_t controller = -1)
      : kind(kind), low(low), high(high), controller(controller) {}
  // Text events that hold `text`.
  static FindQuery containing(std::string text);

  FindKind kind = FindKind::Note;
  int32_t low = 0;
  int32_t high = 127;
  int32_t controller = -1;  // the controller number; below 0: any
  std::string text;         // Text: UTF-8, found anywhere in a text event whatever its case

  // Note Ons and Note Offs of the keys both match, so the notes found by Mark all found move as
  // pairs; Find itself stops only at Note Ons (isFindStop). `encoding` is the song's, for texts.
  bool matches(const Event& event, std::string_view encoding) const;
  bool operator==(const FindQuery&) const = default;
};

// The events Find moves to: every event but a note's end.
bool isFindStop(const Event& event);

// The lowest value of a kind as shown (0, or 1 for programs) and the highest (127, 128 for
// programs, 16383 for pitch bend).
int32_t findValueLowest(FindKind kind);
int32_t findValueHighest(FindKind kind);

// A value or a range as typed: "C 6", "C#6", "60" or "C 6 - G 7" for notes; "64", "0-63" or
// "0..63" for the others; empty for the whole range. false with the reason when it is not one.
bool parseFindRange(FindKind kind, std::string_view text, int32_t* low, int32_t* high,
                    std::string* error);
// A key by name ("C 6", "c#6", "C# 6") or number; -1 when it is neither or beyond 0-127.
int32_t parseKey(std::string_view text);

// The range as parseFindRange reads it back ("C 6 - G 6", "0 - 63", "64"); empty for the whole
// range and for texts.
std::string findRangeText(const FindQuery& query);
// The query in a few words, for a message: "Note C 6 - G 6", "Controller 7 0 - 63",
// "Text "verse"".
std::string findQueryText(const FindQuery& query);

}  // namespace duzidu
