// Edit > Transpose's dialog on the transpose settings.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Shows the amount and the no-clipping box; Ok stores them and returns true. An amount the
// command would refuse (0, or beyond -127 ... 127) keeps the dialog open and says why.
bool runTransposeDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
