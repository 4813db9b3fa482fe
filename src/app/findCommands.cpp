/*
 * Runs searches over the song and moves the cursor to a hit, limited to the events the event list
 * currently lists. Each search stores its query in lastFind, so findAgain repeats it. markAllFound
 * counts the matches and, when there are any, narrows the list's filter to them with edits
 * touching only those events.
 */
#include "app/findCommands.h"

#include "app/eventListCommands.h"
#include "app/eventListFilter.h"
#include "document/appState.h"

namespace duzidu {

FindOutcome findInDocument(Document& doc, const FindQuery& query, FindDirection direction) {
  doc.lastFind = query;
  const int selected = countSelectedTracks(doc);
  // The selected track count is taken once and reused by the predicate for each event tested.
  const FindResult result =
      findEvent(doc.song, doc.currentEvent, query, direction,
                [&](const Event& event) { return eventListed(doc, event, selected); });
  FindOutcome outcome{result.found, result.wrapped, {}};
  if (!result.found) {
    outcome.message = "Not found: " + findQueryText(query) + ".";
    return outcome;
  }
  goToEvent(doc, result.index);
  syncCurrentRow(doc);
  // A found event that needed the search to go round an end gets a message naming that end.
  if (result.wrapped)
    outcome.message = direction == FindDirection::Next
                          ? "Passed the end of the song: found from the start."
                          : "Passed the start of the song: found from the end.";
  return outcome;
}

FindOutcome findAgain(Document& doc, FindDirection direction) {
  if (!doc.lastFind) return {false, false, "Nothing to find yet: use Find first."};
  const FindQuery query = *doc.lastFind;
  return findInDocument(doc, query, direction);
}

uint32_t markAllFound(Document& doc, const FindQuery& query) {
  doc.lastFind = query;
  const int selected = countSelectedTracks(doc);
  uint32_t found = 0;
  for (const Event* event = doc.song.firstEvent; event; event = event->next())
    found += isFindStop(*event) && query.matches(*event, doc.song.encoding.name) &&
             eventListed(doc, *event, selected);
  // With no match the filter and rows stay as they were, though lastFind already holds the query.
  if (found == 0) return 0;
  EventFilter filter = doc.eventFilter;
  filter.found = query;
  filter.foundEncoding = doc.song.encoding.name;
  // The found query joins the filter already in place, and `true` makes edits touch only the
  // events shown.
  setEventFilter(doc, filter, true);
  return found;
}

}  // namespace duzidu
