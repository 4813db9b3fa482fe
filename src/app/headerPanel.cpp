/*
 * Builds the Header panel's texts from a song and applies the panel's division and format back to
 * the document. headerPanelApply checks the division text with headerPanelRefusal, converts it,
 * and passes both values to applyHeader. applyHeader checks them again, takes the song and an undo
 * snapshot, and changes only what differs between beforeEdit and afterEdit.
 */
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

// Upper bound for a newly typed division. The song's current division is exempt, so a larger one
// already in the file still applies unchanged.
constexpr int64_t highestDivision = 8192;

}  // namespace

HeaderPanelValues headerPanelValues(const Song& song) {
  char length[32];
  // An empty song shows 0; otherwise the length is songEndTick converted to milliseconds by
  // tickToMs.
  formatTime(song.eventCount ? tickToMs(song, songEndTick(song)) : 0, length);
  return {std::to_string(song.division), song.format == 0, std::to_string(song.trackCount),
          length};
}

std::string headerPanelRefusal(Document& doc, const std::string& dividerText) {
  std::string what;
  // Matching the shown text first means an unedited field is never range-checked. When
  // wholeNumberText refuses, the reason it left in `what` follows "Division ".
  if (dividerText == headerPanelValues(doc.song).divider ||
      wholeNumberText(dividerText, 1, highestDivision, &what))
    return "";
  return "Division " + what + ".";
}

EditResult applyHeader(Document& doc, int64_t division, int format) {
  // Checked again for callers that skip headerPanelRefusal. For example, 9000 is refused when it
  // differs from the song's division, but passes when it is the song's own.
  if (division != doc.song.division && (division < 1 || division > highestDivision))
    return EditResult::refused("Division must be a whole number from 1 to 8192.");
  if (format != 0 && format != 1) return EditResult::refused("the format is 0 or 1");
  // The busy check comes before beforeEdit, so a refusal takes no undo step.
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  if (division != doc.song.division) changeDivision(doc, static_cast<int>(division));
  if (doc.song.format != format) setFormat(doc, format);
  afterEdit(doc);
  return EditResult::done();
}

bool headerPanelApply(Document& doc, const std::string& dividerText, bool type0Checked) {
  std::string refused = headerPanelRefusal(doc, dividerText);
  if (!refused.empty()) {
    doc.hooks().showError(0, refused);
    return false;
  }
  // The field as filled stands for the song's division, also one outside the range.
  int64_t division = dividerText == headerPanelValues(doc.song).divider
                         ? doc.song.division
                         : fieldInteger(dividerText);
  // Type 0 gives format 0 and anything else gives 1; only isDone is passed back.
  return applyHeader(doc, division, type0Checked ? 0 : 1).isDone();
}

}  // namespace duzidu
