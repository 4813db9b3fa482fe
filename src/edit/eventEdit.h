// The Event dialog run on an event of the song, and its Ok inside the edit bracket.
#pragma once

#include "document/document.h"
#include "edit/tempoChange.h"
#include "events/eventDialog.h"

namespace duzidu {

// Ok on the document's song: builds the new event from the fields and puts it in place of the edited one
// inside the edit bracket. 1 when the song changed; 0 when Ok was refused like Cancel (a field
// that checkEventFields refuses, no memory, or the bracket refused) and the song is as it was.
// With ClockTime, a tempo moved, changed, made or removed leaves every other event sounding
// when it did (tempoChange.h).
int eventDialogOk(Document& doc, const EventDialogFields& fields, Event* edited,
                  TempoKeep keep = TempoKeep::BarAndBeat);

// The dialog on an event of the document's song, run through the view hooks; the caller holds the song
// (acquireSong) and releases it afterwards. An Ok with a refused field shows the refusal's
// message and runs the dialog again on the typed values, that field focused. An Ok that changes
// a tempo asks whether the later events keep their bar and beat or their time (Cancel: no
// change). 1 after Ok changed the song, 0 otherwise.
int runEventDialog(Document& doc, Event* edited);

}  // namespace duzidu
