// Navigate > Find, Find Next, Find Previous and Mark all found on a document: the search itself is
// events/eventSearch; these move the current event among the listed events and say how it went.
#pragma once

#include <cstdint>
#include <string>

#include "document/document.h"
#include "events/eventSearch.h"
#include "events/findQuery.h"

namespace duzidu {

struct FindOutcome {
  bool found = false;
  bool wrapped = false;
  // What the status line says: that the search went round an end, or found nothing; empty for a
  // plain find.
  std::string message;
};

// Moves the current event to the next (or previous) event the event list shows that the query
// matches, going round past the ends, and keeps the query for findAgain.
FindOutcome findInDocument(Document& doc, const FindQuery& query, FindDirection direction);
// Find Next (F3) and Find Previous (Shift+F3) with the last query; found nothing without one.
FindOutcome findAgain(Document& doc, FindDirection direction);
// Mark all found: the event list's filter narrows to the events the query matches among those it
// shows, and the edits touch only them. Returns how many it found (Note Ons for notes); with none
// the filter stays as it was.
uint32_t markAllFound(Document& doc, const FindQuery& query);

}  // namespace duzidu
