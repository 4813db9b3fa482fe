// The Event dialog's fields checked before Ok builds the event: a text that is not valid for its
// field (not a number, a note name that does not parse, a value out of its range) is refused
// with a message that names the field and what it takes, so nothing is masked or replaced
// silently. The lenient forms stay accepted: blanks around a value, note names such as "C#4",
// bar and beat 0 taken as 1, a time without hours.
#pragma once

#include <string>
#include <string_view>

#include "events/eventDialog.h"

namespace duzidu {

// Which field is refused (so the window can put the focus there), and why.
struct FieldRefusal {
  EventField field = EventField::None;
  std::string message;  // e.g. "Velocity must be a whole number from 0 to 127."
  explicit operator bool() const { return field != EventField::None; }
};

// The lowest tempo a Tempo event can hold: 60000000 / 4 microseconds per quarter fits 24 bits,
// 60000000 / 3 does not.
inline constexpr int64_t slowestTempo = 4;
inline constexpr int64_t fastestTempo = 60000000;

// Whether `text` is a valid entry for a parameter of the kind; when it is not, `what` (if given)
// says what the field takes, without the field's name: "must be a whole number from 0 to 127".
bool parameterTextValid(ParmKind kind, std::string_view text, std::string* what = nullptr);

// The rule of the numeric fields: a whole number in [min, max], blanks around it and a leading
// "+" allowed; when it is not, `what` (if given) says "must be a whole number from MIN to MAX".
bool wholeNumberText(std::string_view text, int64_t min, int64_t max, std::string* what = nullptr);

// A real time such as 00:01:30.250, and one whose tick the song can hold; a position
// BAR:BEAT:TICK (or BEAT:TICK, TICK) that exists in the song's bars. When not, `what` says what
// the field takes, without its name.
bool timeTextValid(const Song& song, std::string_view text, std::string* what = nullptr);
bool positionTextValid(const Song& song, std::string_view text, std::string* what = nullptr);

// Checks every field Ok reads for the selected type, in the dialog's order (time, track,
// channel, parameters, then a typed text the song's encoding cannot hold unless the fields say
// to store it as UTF-8); the first refused field, or none. A time field is checked where it
// decides the new tick: Real Time when it was changed, else MIDI Time; both must lead to a tick
// the song can hold.
FieldRefusal checkEventFields(const EventDialogFields& fields, const Song& song,
                              const Event& edited);

}  // namespace duzidu
