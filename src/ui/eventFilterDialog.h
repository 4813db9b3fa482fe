// The event list's Filter dialog: the kinds of events, the controllers and the channels the list
// shows, and whether the range edits touch only what it shows.
#pragma once

class QWidget;

namespace duzidu {

struct Document;

// Shows the document's filter; Ok sets the one chosen (a choice that passes nothing is refused
// with the reason) and returns true. Cancel changes nothing.
bool runEventFilterDialog(QWidget* parent, Document& doc);

}  // namespace duzidu
