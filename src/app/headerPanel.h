// The Header panel's logic: the values it shows and Apply, which changes the division and the
// format inside the edit bracket. The panel window only shows the values and reads the controls.
#pragma once

#include <string>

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

// Division 1 ... 8192 that differs from the song's: changeDivision; then the format when it
// differs. Runs the edit bracket even when nothing changes. The caller holds the song.
void applyHeaderPanel(const std::string& dividerText, bool type0Checked);
// The Apply button: applyHeaderPanel under the edit lock; false (nothing done) while busy.
bool headerPanelApply(const std::string& dividerText, bool type0Checked);

}  // namespace duzidu
