// The Track Parameters dialog's values and its Ok: name, port, channel, bank, patch, volume and
// pan of a track, each carried by an event of the track's stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "document/document.h"
#include "tracks/trackSummary.h"

namespace duzidu {

// The summary of sourceTrack as the dialog opened: the values shown and the events that carry
// them.
extern TrackSummary editedSummary;

// What the dialog's controls hold. The dialog fills them on opening with
// trackParameterFieldsFor(editedSummary) and its Ok stores them back before the command applies
// them.
struct TrackParameterFields {
  std::string name;
  std::string port;     // counted from 1, "-" for none
  std::string channel;  // counted from 1, "-" for none
  std::string volume;   // "-" for none
  std::string pan;      // "-" for none
  int32_t bankItem;     // 0: " - - -"; item i + 1: bank i
  int32_t patchItem;    // 0: " - - -"; item i + 1: program i
  // A typed name that the song's encoding cannot hold is stored as UTF-8 (with a warning)
  // instead of being refused.
  bool nameAsUtf8 = false;
};
extern TrackParameterFields trackParameterFields;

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

// The Edit command of the track list: the dialog for the current track, Ok applied as one edit.
// true when Ok was applied.
bool editTrackParameters(Document& doc);

// Ok: applies trackParameterFields, which checkTrackParameterFields accepted, to sourceTrack
// against editedSummary, inside its own edit bracket (the caller holds the song; the bracket
// releases it). Returns false when the bracket refused the edit (no memory for its snapshot):
// the song is unchanged and released; an event that cannot be made throws std::bad_alloc for
// the command's memory guard.
bool applyTrackParameters(Document& doc);

}  // namespace duzidu
