// The event list's filter as commands: set it, take it off, and the list frame's title that says
// it is on. The rows themselves follow it in app/eventListCommands.
#pragma once

#include <string>

#include "document/document.h"
#include "events/eventFilter.h"

namespace duzidu {

inline constexpr int cmdEventFilter = 420;
inline constexpr int cmdEventShowAll = 421;

// The list shows what the filter passes from now on, and the range edits touch only that while
// `editsOnlyShown` holds. The current event stays current when it is listed, else the nearest
// listed event before it becomes current.
void setEventFilter(Document& doc, const EventFilter& filter, bool editsOnlyShown);
// Show all (421): every event of the selected tracks again.
void clearEventFilter(Document& doc);

// "Event List", or with a filter on "Event List - filter: notes; channels 2" (and ", edits touch
// every event" while the edits do not follow it).
std::string eventListTitleText(const Document& doc);

}  // namespace duzidu
