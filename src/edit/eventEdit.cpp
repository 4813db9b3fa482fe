#include "edit/eventEdit.h"

#include <algorithm>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventFieldCheck.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"
#include "document/memoryGuard.h"

namespace duzidu {

namespace {

// Whether the Ok changes a tempo: one made, removed, moved or set to another value.
bool changesTempo(const Event& edited, const Event& made) {
  if (!isTempoEvent(edited) && !isTempoEvent(made)) return false;
  return isTempoEvent(edited) != isTempoEvent(made) || edited.tick != made.tick ||
         !std::equal(edited.data(), edited.data() + 3, made.data());
}

}  // namespace

EditResult applyEventFields(Document& doc, Event* edited, const EventDialogFields& fields,
                            TempoKeep keep) {
  if (FieldRefusal refused = checkEventFields(fields, doc.song, *edited))
    return EditResult::refused(refused.message);
  char32_t asUtf8 = unencodableCharacter(fields, doc.song, *edited);
  Event* e = eventFromFields(fields, doc.song, *edited);
  if (!e) return EditResult::refused(notEnoughMemory("the event"));
  const bool retime = keep == TempoKeep::ClockTime && changesTempo(*edited, *e);
  const TimeMap before = retime ? currentTimeMap(doc.song) : TimeMap{};
  // The event changes at its old tick and its new one: the undo step records those alone, unless
  // the later events move to keep their clock time.
  EditScope scope = EditScope::ticks(0, 0);
  scope.include(std::min(edited->tick, e->tick), std::max(edited->tick, e->tick) + 1);
  if (!(retime ? beforeEdit(doc) : beforeEdit(doc, scope))) {
    freeEvent(e);
    return EditResult::refused(noSnapshotReason);
  }
  if (doc.song.trackCount <= e->track) ensureTrackCount(doc.song, e->track + 1);
  applyEditedEvent(doc, edited, e);
  if (retime) keepClockTime(doc.song, before);
  afterEdit(doc);
  if (asUtf8)
    doc.hooks().showWarning(textStoredAsUtf8Warning(asUtf8, doc.song.encoding.name),
                            warningTitle);
  return EditResult::done();
}

bool fieldsChangeTempo(const Song& song, const EventDialogFields& fields, const Event& edited,
                       uint32_t* fromTick) {
  if (checkEventFields(fields, song, edited)) return false;
  Event* made = eventFromFields(fields, song, edited);
  if (!made) return false;
  const bool changes = changesTempo(edited, *made);
  if (fromTick) *fromTick = std::min(edited.tick, made->tick);
  freeEvent(made);
  return changes;
}

}  // namespace duzidu
