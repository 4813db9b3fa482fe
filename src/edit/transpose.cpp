#include "edit/transpose.h"

#include "document/editBracket.h"
#include "document/restructure.h"

namespace duzidu {

bool transposeAmountValid(int amount) {
  return amount != 0 && amount >= -transposeLimit && amount <= transposeLimit;
}

EditResult transpose(Document& doc, const Range& range, int amount, FoldMode fold) {
  if (!transposeAmountValid(amount))
    return EditResult::refused("the amount is a number of semitones from -127 to 127, not 0");
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  // Keys change and events may go; none moves.
  if (!beforeEdit(doc, EditScope::inOrder())) return EditResult::refused(noSnapshotReason);
  Event* next = nullptr;
  for (Event* event = doc.song.firstEvent; event; event = next) {
    next = event->next();
    // Note off and note on only; a note-on and its note-off share the key, so they go alike.
    if (event->status >= 0xA0 || event->length < 1 || !range.holds(*event)) continue;
    int key = event->data()[0] + amount;
    if (key < 0 || key > 127) {
      if (fold == FoldMode::Delete) {
        removeEventKeepingCursor(doc, event);
        continue;
      }
      while (key < 0) key += 12;
      while (key > 127) key -= 12;
    }
    event->data()[0] = static_cast<uint8_t>(key);
  }
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
