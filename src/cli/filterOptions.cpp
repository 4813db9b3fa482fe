/*
 * Turns the --only and --channels texts into the document's event filter. Each text is parsed only
 * when it is given. The filter is stored, and edits are limited to what it passes, only after both
 * texts have parsed, so a refused text leaves the document as it was. When neither option is
 * given, a default filter is still stored.
 */
#include "cli/filterOptions.h"

#include "events/eventFilter.h"

namespace duzidu::cli {

bool applyFilterOptions(Document& doc, const std::string& only, const std::string& channels,
                        std::string* error) {
  // Starts from a default EventFilter, so an option that is not given leaves its part at the
  // default.
  EventFilter filter;
  std::string why;
  if (!only.empty() && !parseEventKinds(only, filter, &why)) {
    if (error) *error = "--only: " + why;
    return false;
  }
  if (!channels.empty() && !parseChannels(channels, &filter.channels, &why)) {
    if (error) *error = "--channels: " + why;
    return false;
  }
  doc.eventFilter = filter;
  doc.editsOnlyShown = true;
  return true;
}

std::string filterOptionsHelp() {
  std::string kinds;
  // The kind words are joined by single spaces; for example, "notes" and "controllers" become
  // "notes controllers".
  for (const EventKindName& name : eventKindNames) {
    if (!kinds.empty()) kinds += ' ';
    kinds += name.word;
  }
  return "--only KINDS and --channels LIST make delete, clear, copy, transpose, velocity and chord\n"
         "touch only the events they pass (slide moves every event):\n"
         "  KINDS: kinds joined by commas: " + kinds + ";\n"
         "         texts (the seven text kinds), meta (every meta kind), all;\n"
         "         controllers:N,N-M,... for some controllers only (e.g. notes,controllers:7,10)\n"
         "  LIST:  channels 1-16 joined by commas, a range as 1-9 (e.g. 1-9,11-16); fewer than\n"
         "         all 16 leave out the events without a channel (SysEx, meta)\n";
}

}  // namespace duzidu::cli
