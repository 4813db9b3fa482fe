// Edit in the event list and the Notes window: the Event dialog on an event, its Ok applied to
// the song as an edit.
#pragma once

#include <functional>

class QWidget;

namespace duzidu {

struct Document;
struct Event;
struct EventDialogFields;

// Runs a dialog on the fields of the edited event: true on Ok with the typed texts in `fields`.
using EventDialogRun = std::function<bool(EventDialogFields& fields, const Event& edited)>;

// The Event dialog (`run`, else the window's own over `parent`) on the current row's event, the
// song held meanwhile. An Ok that changes a tempo asks whether the later events keep their bar and
// beat or their time (Cancel: no change); a field the edit refuses is said in the error box and
// brings the dialog back on what was typed, that field focused. true when Ok changed the song.
bool editCurrentEvent(QWidget* parent, Document& doc, const EventDialogRun& run = {});

}  // namespace duzidu
