// Edit > Controller chord's dialog on the chord settings: the pattern, the remove-old box and
// eight rows of controller, curve type and depth.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Ok stores every value and returns true. With every row off (no controller 0 ... 127) the
// dialog stays open and says why, since the command would do nothing.
bool runControllerChordDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
