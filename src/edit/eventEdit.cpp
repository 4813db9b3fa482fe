#include "edit/eventEdit.h"

#include <algorithm>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventFieldCheck.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"

namespace duzidu {

int eventDialogOk(Document& doc, const EventDialogFields& fields, Event* edited) {
  if (checkEventFields(fields, doc.song, *edited)) return 0;
  char32_t asUtf8 = unencodableCharacter(fields, doc.song, *edited);
  Event* e = eventFromFields(fields, doc.song, *edited);
  if (!e) return 0;
  // The event changes at its old tick and its new one: the undo step records those alone.
  EditScope scope = EditScope::ticks(0, 0);
  scope.include(std::min(edited->tick, e->tick), std::max(edited->tick, e->tick) + 1);
  if (!beforeEdit(doc, scope)) {
    freeEvent(e);
    return 0;
  }
  if (doc.song.trackCount <= e->track) ensureTrackCount(doc.song, e->track + 1);
  applyEditedEvent(doc, edited, e);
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
    if (!refused) return eventDialogOk(doc, fields, edited);
    // The message, then the dialog again with what was typed and the refused field focused.
    doc.hooks().showError(0, refused.message);
    fields.focus = refused.field;
  }
  return 0;
}

}  // namespace duzidu
