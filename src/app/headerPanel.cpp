#include "app/headerPanel.h"

#include "document/editBracket.h"
#include "document/restructure.h"
#include "model/positionText.h"
#include "model/timing.h"
#include "platform/integerText.h"

namespace duzidu {

namespace {

constexpr size_t dividerTextLimit = 15;
constexpr int64_t highestDivision = 8192;

}  // namespace

HeaderPanelValues headerPanelValues(const Song& song) {
  char length[32];
  formatTime(song.eventCount ? tickToMs(song, songEndTick(song)) : 0, length);
  return {std::to_string(song.division), song.format == 0, std::to_string(song.trackCount),
          length};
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
