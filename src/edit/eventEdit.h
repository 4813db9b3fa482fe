// The Event dialog's Ok as an edit of the song: the fields typed for one event put in its place.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/editResult.h"
#include "edit/tempoChange.h"
#include "events/eventDialog.h"

namespace duzidu {

// Builds the new event from the fields and puts it in place of the edited one inside the edit
// bracket. Refused with the reason (a field that checkEventFields refuses gives its message) when
// the song could not take it, which is then as it was. With ClockTime, a tempo moved, changed,
// made or removed leaves every other event sounding when it did (tempoChange.h).
EditResult applyEventFields(Document& doc, Event* edited, const EventDialogFields& fields,
                            TempoKeep keep = TempoKeep::BarAndBeat);

// Whether the fields change a tempo (one made, removed, moved or set to another value), so that
// the Ok must first ask whether the later events keep their bar and beat or their time; the tick
// to ask about in `fromTick`. false for fields that checkEventFields refuses.
bool fieldsChangeTempo(const Song& song, const EventDialogFields& fields, const Event& edited,
                       uint32_t* fromTick);

}  // namespace duzidu
