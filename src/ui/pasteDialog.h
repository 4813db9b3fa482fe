// Edit > Paste's dialog on the paste settings.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Shows the destination and merge choices; Ok stores them and returns true.
bool runPasteDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
