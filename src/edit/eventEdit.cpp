#include "edit/eventEdit.h"

#include "document/editBracket.h"
#include "document/restructure.h"
#include "platform/viewHooks.h"

namespace duzidu {

int eventDialogOk(const EventDialogFields& fields, Event* edited) {
  Event* e = eventFromFields(fields, currentSong, *edited);
  if (!e) return 0;
  if (!beforeEdit()) {
    freeEvent(e);
    return 0;
  }
  if (currentSong.trackCount <= e->track) ensureTrackCount(currentSong, e->track + 1);
  applyEditedEvent(edited, e);
  afterEdit();
  return 1;
}

int runEventDialog(Event* edited) {
  if (!edited) return 0;
  EventDialogFields fields;
  openEventFields(fields, currentSong, *edited);
  if (!viewHooks().runEventDialog(fields, *edited)) return 0;
  return eventDialogOk(fields, edited);
}

}  // namespace duzidu
