// The Track Parameters dialog's values and its Ok: name, port, channel, bank, patch, volume and
// pan of a track, each carried by an event of the track's stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"
#include "document/editResult.h"
#include "tracks/trackSummary.h"

namespace duzidu {

// What the dialog's controls hold, as typed. The dialog fills them on opening with
// trackParameterFieldsFor(the track's summary); its Ok hands them to setTrackParameters.
struct TrackParameterFields {
  std::string name;
  std::string port;     // counted from 1, "-" for none
  std::string channel;  // counted from 1, "-" for none
  std::string volume;   // "-" for none
  std::string pan;      // "-" for none
  int32_t bankItem = 0;   // 0: " - - -"; item i + 1: bank i
  int32_t patchItem = 0;  // 0: " - - -"; item i + 1: program i
  // A typed name that the song's encoding cannot hold is stored as UTF-8 (with a warning)
  // instead of being refused.
  bool nameAsUtf8 = false;
};

TrackParameterFields trackParameterFieldsFor(const TrackSummary& summary);

// Items of the Bank and Patch lists: item 0 is " - - -", item i + 1 the track's patch in bank i,
// or program i in the track's bank.
inline constexpr int32_t trackParameterListItems = 129;
std::string bankItemText(const TrackSummary& summary, int32_t item);
std::string patchItemText(const TrackSummary& summary, int32_t item);

// A field Ok refuses, so the dialog can put the focus there.
enum class TrackParameterField { None, Name, Port, Channel, Volume, Pan };
struct TrackParameterRefusal {
  TrackParameterField field = TrackParameterField::None;
  std::string message;  // e.g. "Volume must be a whole number from 0 to 127, or - for none."
  explicit operator bool() const { return field != TrackParameterField::None; }
};

// Port, Channel, Volume and Pan by the Event dialog's rules: "-" or nothing for none, else a whole
// number within the field's range. A field left as filled from `summary` stands for the track's
// value, also one the field could not take. A typed name (UTF-8) must be one the song's
// `encoding` can hold, unless nameAsUtf8. The first refused field, or none.
TrackParameterRefusal checkTrackParameterFields(const TrackParameterFields& fields,
                                                const TrackSummary& summary,
                                                std::string_view encoding);

// The track list's Edit command: gives `track` the typed fields as one edit, a field left as
// trackParameterFieldsFor(its summary) filled it keeping the track's value. Refused with the first
// refused field's message (its name and range), for no such track, a busy song or no memory for
// the undo snapshot; nothing changes then. A name stored as UTF-8 is said in a warning. An event
// that cannot be made throws std::bad_alloc for the command's memory guard.
EditResult setTrackParameters(Document& doc, int32_t track, const TrackParameterFields& typed);

}  // namespace duzidu
