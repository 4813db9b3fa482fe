// The main-menu commands that gather their values in a dialog before they run; every other
// command goes to the core's dispatch.
#pragma once

class QWidget;

namespace duzidu {

struct Document;
struct EditSettings;

// Runs a main-menu command. The dialog commands hold the song while their dialog is open, store
// what Ok confirmed in `settings` and then call the command with those values.
void runMenuCommand(QWidget* parent, Document& doc, EditSettings& settings, int commandId);

}  // namespace duzidu
