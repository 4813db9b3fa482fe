// edit --only KINDS and --channels LIST: the event list's filter on the command line, so the
// range operations touch only the events it passes.
#pragma once

#include <string>

#include "document/document.h"

namespace duzidu::cli {

// Sets the document's filter from the options' texts (empty: not given) with the edits touching
// only what it passes. false with the reason when a text is not a list of kinds or channels.
bool applyFilterOptions(Document& doc, const std::string& only, const std::string& channels,
                        std::string* error);

// The kinds and channels explained, for edit --help.
std::string filterOptionsHelp();

}  // namespace duzidu::cli
