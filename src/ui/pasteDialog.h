// Edit > Paste's dialog on the paste settings.
#pragma once

class QWidget;

namespace duzidu {

// Shows the destination and merge choices; Ok stores them and returns true.
bool runPasteDialog(QWidget* parent);

}  // namespace duzidu
