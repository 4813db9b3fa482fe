#include "edit/eventEdit.h"

#include <algorithm>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventFieldCheck.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

// Whether the Ok changes a tempo: one made, removed, moved or set to another value.
bool changesTempo(const Event& edited, const Event& made) {
  if (!isTempoEvent(edited) && !isTempoEvent(made)) return false;
  return isTempoEvent(edited) != isTempoEvent(made) || edited.tick != made.tick ||
         !std::equal(edited.data(), edited.data() + 3, made.data());
}

}  // namespace

int eventDialogOk(Document& doc, const EventDialogFields& fields, Event* edited, TempoKeep keep) {
  if (checkEventFields(fields, doc.song, *edited)) return 0;
  char32_t asUtf8 = unencodableCharacter(fields, doc.song, *edited);
  Event* e = eventFromFields(fields, doc.song, *edited);
  if (!e) return 0;
  const bool retime = keep == TempoKeep::ClockTime && changesTempo(*edited, *e);
  const TimeMap before = retime ? currentTimeMap(doc.song) : TimeMap{};
  // The event changes at its old tick and its new one: the undo step records those alone, unless
  // the later events move to keep their clock time.
  EditScope scope = EditScope::ticks(0, 0);
  scope.include(std::min(edited->tick, e->tick), std::max(edited->tick, e->tick) + 1);
  if (!(retime ? beforeEdit(doc) : beforeEdit(doc, scope))) {
    freeEvent(e);
    return 0;
  }
  if (doc.song.trackCount <= e->track) ensureTrackCount(doc.song, e->track + 1);
  applyEditedEvent(doc, edited, e);
  if (retime) keepClockTime(doc.song, before);
  afterEdit(doc);
  if (asUtf8)
    doc.hooks().showWarning(textStoredAsUtf8Warning(asUtf8, doc.song.encoding.name),
                            warningTitle);
  return 1;
}

int runEventDialog(Document& doc, Event* edited) {
  if (!edited) return 0;
  EventDialogFields fields;
  openEventFields(fields, doc.song, *edited);
  while (doc.hooks().runEventDialog(fields, *edited)) {
    FieldRefusal refused = checkEventFields(fields, doc.song, *edited);
    if (!refused) {
      TempoKeep keep = TempoKeep::BarAndBeat;
      if (Event* made = eventFromFields(fields, doc.song, *edited)) {
        const bool asks = changesTempo(*edited, *made);
        const uint32_t from = std::min(edited->tick, made->tick);
        freeEvent(made);
        if (asks && !askTempoKeep(doc, from, &keep)) return 0;
      }
      return eventDialogOk(doc, fields, edited, keep);
    }
    // The message, then the dialog again with what was typed and the refused field focused.
    doc.hooks().showError(0, refused.message);
    fields.focus = refused.field;
  }
  return 0;
}

}  // namespace duzidu
