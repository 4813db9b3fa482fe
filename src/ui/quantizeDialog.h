// Edit > Quantize's dialog on the quantize settings.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Shows the grid, strength, swing, what becomes of the note ends and the controllers box; Ok
// stores them and returns true.
bool runQuantizeDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
