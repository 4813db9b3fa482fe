#include "app/headerPanel.h"

#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventDialog.h"

namespace duzidu {

namespace {

constexpr size_t dividerTextLimit = 15;
constexpr int64_t highestDivision = 8192;

}  // namespace

HeaderPanelValues headerPanelValues(const Song& song) {
  return {std::to_string(song.division), song.format == 0, std::to_string(song.trackCount)};
}

void applyHeaderPanel(const std::string& dividerText, bool type0Checked) {
  int64_t division = fieldInteger(std::string_view(dividerText).substr(0, dividerTextLimit));
  int format = type0Checked ? 0 : 1;
  if (!beforeEdit()) return;
  if (division >= 1 && division <= highestDivision && division != currentSong.division)
    changeDivision(static_cast<int>(division));
  if (currentSong.format != format) setFormat(format);
  afterEdit();
}

bool headerPanelApply(const std::string& dividerText, bool type0Checked) {
  if (!acquireSong()) return false;
  applyHeaderPanel(dividerText, type0Checked);
  return true;
}

}  // namespace duzidu
