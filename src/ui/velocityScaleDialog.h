// Edit > Velocity scale's dialog on the ramp settings.
#pragma once

class QWidget;

namespace duzidu {

struct EditSettings;

// Shows the starting and ending values and the Percents box; Ok stores them and returns true.
// A negative value, or one above 127 without Percents, keeps the dialog open and says why.
bool runVelocityScaleDialog(QWidget* parent, EditSettings& settings);

}  // namespace duzidu
