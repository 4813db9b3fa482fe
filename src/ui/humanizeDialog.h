// Edit > Humanize's dialog on the humanize settings.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Shows the time and velocity ranges and the seed (New seed picks another); Ok stores them and
// returns true. Both ranges 0 keeps the dialog open and says why.
bool runHumanizeDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
