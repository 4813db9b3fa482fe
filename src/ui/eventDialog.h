// The Event dialog: time, track, type, channel and two parameters of one event. It shows an
// EventDialogFields and hands back what was typed; the rules of every field live in the core.
#pragma once

class QWidget;

namespace duzidu {

struct Event;
struct Song;
struct EventDialogFields;

// Modal on `parent`. Choosing a type (or the type list gaining or losing the focus) sets the
// fields up again from the edited event. Ok stores the typed texts in `fields` and returns true;
// a field the core's checks refuse keeps the dialog open with that field focused and says why.
// It opens with `fields.focus` focused, else the MIDI Time.
bool runEventDialogWindow(QWidget* parent, const Song& song, EventDialogFields& fields,
                          const Event& edited);

}  // namespace duzidu
