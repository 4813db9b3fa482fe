#include "edit/eventEdit.h"

#include "document/document.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "events/eventFieldCheck.h"
#include "model/textEncoding.h"
#include "platform/viewHooks.h"

namespace duzidu {

int eventDialogOk(const EventDialogFields& fields, Event* edited) {
  if (checkEventFields(fields, currentSong, *edited)) return 0;
  char32_t asUtf8 = unencodableCharacter(fields, currentSong, *edited);
  Event* e = eventFromFields(fields, currentSong, *edited);
  if (!e) return 0;
  if (!beforeEdit()) {
    freeEvent(e);
    return 0;
  }
  if (currentSong.trackCount <= e->track) ensureTrackCount(currentSong, e->track + 1);
  applyEditedEvent(edited, e);
  afterEdit();
  if (asUtf8)
    viewHooks().showWarning(textStoredAsUtf8Warning(asUtf8, currentSong.encoding.name),
                            warningTitle);
  return 1;
}

int runEventDialog(Event* edited) {
  if (!edited) return 0;
  EventDialogFields fields;
  openEventFields(fields, currentSong, *edited);
  while (viewHooks().runEventDialog(fields, *edited)) {
    FieldRefusal refused = checkEventFields(fields, currentSong, *edited);
    if (!refused) return eventDialogOk(fields, edited);
    // The message, then the dialog again with what was typed and the refused field focused.
    viewHooks().showError(0, refused.message);
    fields.focus = refused.field;
  }
  return 0;
}

}  // namespace duzidu
