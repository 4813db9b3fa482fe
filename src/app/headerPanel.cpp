#include "app/headerPanel.h"

#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventFieldCheck.h"
#include "model/positionText.h"
#include "model/timing.h"
#include "platform/integerText.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

constexpr int64_t highestDivision = 8192;

}  // namespace

HeaderPanelValues headerPanelValues(const Song& song) {
  char length[32];
  formatTime(song.eventCount ? tickToMs(song, songEndTick(song)) : 0, length);
  return {std::to_string(song.division), song.format == 0, std::to_string(song.trackCount),
          length};
}

std::string headerPanelRefusal(Document& doc, const std::string& dividerText) {
  std::string what;
  if (dividerText == headerPanelValues(doc.song).divider ||
      wholeNumberText(dividerText, 1, highestDivision, &what))
    return "";
  return "Division " + what + ".";
}

void applyHeaderPanel(Document& doc, const std::string& dividerText, bool type0Checked) {
  // The field as filled stands for the song's division, also one outside the range typed.
  int64_t division = dividerText == headerPanelValues(doc.song).divider
                         ? doc.song.division
                         : fieldInteger(dividerText);
  int format = type0Checked ? 0 : 1;
  if (!beforeEdit(doc)) return;
  if (division != doc.song.division) changeDivision(doc, static_cast<int>(division));
  if (doc.song.format != format) setFormat(doc, format);
  afterEdit(doc);
}

bool headerPanelApply(Document& doc, const std::string& dividerText, bool type0Checked) {
  std::string refused = headerPanelRefusal(doc, dividerText);
  if (!refused.empty()) {
    doc.hooks().showError(0, refused);
    return false;
  }
  if (!acquireSong(doc)) return false;
  applyHeaderPanel(doc, dividerText, type0Checked);
  return true;
}

}  // namespace duzidu
