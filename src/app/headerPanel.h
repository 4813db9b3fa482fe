// The Header panel's logic: the values it shows and Apply, which changes the division and the
// format inside the edit bracket. The panel window only shows the values and reads the controls.
#pragma once

#include <string>

#include "document/document.h"
#include "model/song.h"

namespace duzidu {

// What the panel shows for a song; also what Reset puts back.
struct HeaderPanelValues {
  std::string divider;  // division in decimal
  bool type0;           // "Type 0" checked, else "Type 1"
  std::string tracks;   // trackCount in decimal
  std::string length;   // the song's length as real time, its rest after the last event included
};
HeaderPanelValues headerPanelValues(const Song& song);

// Why the division field cannot be applied ("Division must be a whole number from 1 to 8192."),
// by the Event dialog's rule for numbers; empty when it can. The field as filled is accepted.
std::string headerPanelRefusal(Document& doc, const std::string& dividerText);
// A division that differs from the song's (headerPanelRefusal accepted it): changeDivision; then
// the format when it differs. Runs the edit bracket even when nothing changes. The caller holds
// the song.
void applyHeaderPanel(Document& doc, const std::string& dividerText, bool type0Checked);
// The Apply button: applyHeaderPanel under the edit lock; false (nothing done) while busy or
// when the division is refused, which the error box says.
bool headerPanelApply(Document& doc, const std::string& dividerText, bool type0Checked);

}  // namespace duzidu
