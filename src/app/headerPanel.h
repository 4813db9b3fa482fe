// The Header panel's logic: the values it shows and Apply, which changes the division and the
// format inside the edit bracket. The panel window only shows the values and reads the controls.
#pragma once

#include <string>

#include "document/document.h"
#include "document/editResult.h"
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
// Apply with its values, as one edit even when nothing changes: a division that differs from the
// song's, then a format that differs. The song's own division is taken as it is, also one outside
// 1 ... 8192; another one outside is refused with that range, and so is a format other than 0 or
// 1, a busy song and one without memory for the undo snapshot.
EditResult applyHeader(Document& doc, int64_t division, int format);
// The Apply button on the panel's texts: false (nothing done) when the division is refused, which
// the error box says, or when applyHeader refuses.
bool headerPanelApply(Document& doc, const std::string& dividerText, bool type0Checked);

}  // namespace duzidu
