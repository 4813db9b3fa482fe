/*
 * Applies or clears the event list's filter and builds the list frame's title from it. Setting a
 * filter marks the rows stale, moves the current row onto a listed event, and reports selection
 * and position as changed to the views.
 */
#include "app/eventListFilter.h"

#include "app/eventListCommands.h"
#include "platform/viewHooks.h"

namespace duzidu {

void setEventFilter(Document& doc, const EventFilter& filter, bool editsOnlyShown) {
  doc.eventFilter = filter;
  doc.editsOnlyShown = editsOnlyShown;
  markEventRowsStale(doc);
  syncCurrentRow(doc);
  doc.hooks().documentChanged(changeSelection | changePosition);
}

void clearEventFilter(Document& doc) { setEventFilter(doc, EventFilter{}, true); }

std::string eventListTitleText(const Document& doc) {
  std::string title = eventListTitle;
  if (!doc.eventFilter.narrows()) return title;
  title += " - filter: " + filterSummary(doc.eventFilter);
  if (!doc.editsOnlyShown) title += ", edits touch every event";
  return title;
}

}  // namespace duzidu
