// The menu commands that gather their values in a dialog before they run; every other command
// goes to the core's dispatch.
#pragma once

#include "tracks/trackOperations.h"

class QWidget;

namespace duzidu {

struct EditSettings;

// Runs a main-menu command. The dialog commands hold the song while their dialog is open, store
// what Ok confirmed in `settings` and then call the command with those values.
void runMenuCommand(QWidget* parent, Document& doc, EditSettings& settings, int commandId);
// The same for the track list's menu: Edit, Clone and Sort (which keeps its choice in `sort`).
void runTrackListMenuCommand(QWidget* parent, Document& doc, SortChoice& sort, int commandId);

}  // namespace duzidu
