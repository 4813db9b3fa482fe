#include "edit/transpose.h"

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "platform/viewHooks.h"

namespace duzidu {

int32_t transposeAmount = 12;
int32_t noClipping = 1;

bool transpose(Document& doc) {
  if (!acquireSong(doc)) return false;
  if (!doc.hooks().runDialog(dialogTranspose) || doc.song.eventCount == 0 ||
      transposeAmount == 0 || transposeAmount < -127 || transposeAmount > 127) {
    releaseSong(doc);
    return false;
  }
  int selected = countSelectedTracks(doc);
  if (!beforeEdit(doc)) return false;
  Event* next = nullptr;
  for (Event* event = doc.song.firstEvent; event; event = next) {
    next = event->next;
    // Note off and note on only; a note-on and its note-off share the key, so they go alike.
    if (event->status >= 0xA0 || event->length < 1 || !trackPasses(doc, *event, selected) ||
        !inMarkedRange(doc, event->tick))
      continue;
    int key = event->data[0] + transposeAmount;
    if (key < 0 || key > 127) {
      if (!noClipping) {
        removeEventKeepingCursor(doc.song, event);
        continue;
      }
      while (key < 0) key += 12;
      while (key > 127) key -= 12;
    }
    event->data[0] = static_cast<uint8_t>(key);
  }
  afterEdit(doc);
  return true;
}

}  // namespace duzidu
