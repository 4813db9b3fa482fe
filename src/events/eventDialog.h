// The Event dialog's logic: the 23 event types, the text each parameter field gets from the
// edited event, and the reading of typed fields into the new event that Ok puts in place (Ok
// itself runs in the edit bracket: edit/eventEdit). The window only shows an EventDialogFields
// and hands it back; every rule lives here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/song.h"

namespace duzidu {

// How a parameter field shows and reads data bytes.
enum class ParmKind : uint8_t {
  None,
  SevenBit,       // d0 & 0x7F
  Patch,          // d0 + 1
  Note,           // note name of d0
  FourteenBit,    // d0 + 128 * d1
  HexBytes,       // "%02X " per byte
  Number16,       // 256 * d0 + d1
  Text,           // the bytes themselves
  Port,           // d0 + 1
  Tempo,          // beats per minute
  Key,            // sharps/flats name
  KeyMode,        // major/minor
  TimeSignature,  // d0 / 2^d1
  Metronome,      // d2 / d3
  SecondByte,     // d1 & 0x7F
  SmpteTime,      // d0:d1:d2
  SmpteFrames,    // d3 / d4
};

struct EventType {
  const char* text;  // as the type list shows it
  uint8_t code;      // status (top four bits for channel messages) or meta type
  bool meta;
  bool channel;      // has a Channel field
  const char* parm1Label;
  ParmKind parm1;
  const char* parm2Label;  // null when the type has no second parameter
  ParmKind parm2;
};

inline constexpr int eventTypeCount = 23;
extern const EventType eventTypes[eventTypeCount];

// The type list entry for an event: the last entry that matches, so meta events of listed types
// and F7 events get their own entry and any other system or meta event is "SysEx".
int eventTypeOf(const Event& event);
// The list index of a type text ("Note On"); -1 when none matches exactly.
int eventTypeByText(std::string_view text);

// What a field of the kind shows for the event: a single blank when the event's data do not
// hold the value (an empty text for hex bytes).
std::string parameterText(ParmKind kind, const Event& event);
// Reads the typed text into the event's data, setting its length as the kind needs. May move the
// event (the data live in its block); returns it, or null when memory ran out (the event is then
// freed).
Event* parseParameter(ParmKind kind, std::string_view text, Event* event);

// The dialog's fields, for the focus and for a refusal that names one (eventFieldCheck.h).
enum class EventField { None, MidiTime, RealTime, Track, Channel, Parm1, Parm2 };

// The dialog's fields as the window shows them. The window puts back what the user typed and,
// whenever the type list notifies it, calls selectEventType. A field the user did not touch must
// come back holding exactly the bytes set-up put into it.
struct EventDialogFields {
  int type = 0;  // the selected entry of eventTypes
  std::string midiTime;
  std::string realTime;
  std::string track;
  std::string channel;
  std::string parm1;
  std::string parm2;

  // Set-up's decisions for the controls.
  const char* parm1Label = "Parm1";
  const char* parm2Label = "Parm2";
  bool parm2Shown = false;
  bool channelShown = false;
  bool trackShown = false;
  // The field the dialog focuses when it opens: the refused one when Ok was refused.
  EventField focus = EventField::None;
  // A typed text that the song's encoding cannot hold is stored as UTF-8 (with a warning)
  // instead of being refused.
  bool textAsUtf8 = false;
};

// Opening: the event's type selected, its times shown, the fields set up.
void openEventFields(EventDialogFields& fields, const Song& song, const Event& edited);
// Selects a type and sets the fields up again from the edited event; what was typed into the
// parameter, channel and track fields is replaced. The time fields keep what they hold.
void selectEventType(EventDialogFields& fields, const Song& song, const Event& edited, int type);

// The first character of a typed text (a text type's Parm1 changed from what set-up filled) that
// the song's encoding cannot hold; 0 when there is none.
char32_t unencodableCharacter(const EventDialogFields& fields, const Song& song,
                              const Event& edited);

// Ok's new event from the fields: unlinked, timed on the song, on the typed track (0 in a
// format-0 song), which may not exist yet. Null when Ok is refused like Cancel (a track number
// outside 0 ... highestTrack, or no memory).
// A parameter field left as set-up filled it keeps the edited event's bytes whole, also those
// the field could not show (long SysEx dumps and texts) and a tempo's exact value. A typed text
// (UTF-8) is stored in the song's encoding, or as UTF-8 where that cannot hold it. The fields are
// expected to have passed checkEventFields (eventFieldCheck.h); unchecked values are masked.
Event* eventFromFields(const EventDialogFields& fields, const Song& song, const Event& edited);

}  // namespace duzidu
