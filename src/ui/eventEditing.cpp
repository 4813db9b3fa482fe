/*
 * Runs the Event dialog on the current row's event as an edit of the song. The fields are opened
 * from the event, then the dialog runs in a loop. Each Ok is checked again by the core; a refusal
 * goes to the error box and the dialog reopens on the typed text with the refused field focused. A
 * valid Ok may ask the tempo question, then applyEventFields makes the edit. editCurrentEvent
 * wraps all of this in runGuarded with the song held.
 */
#include "ui/eventEditing.h"

#include "app/eventListCommands.h"
#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/memoryGuard.h"
#include "edit/eventEdit.h"
#include "events/eventFieldCheck.h"
#include "ui/eventDialog.h"
#include "ui/tempoKeepQuestion.h"

namespace duzidu {

namespace {

bool editEvent(QWidget* parent, Document& doc, Event* edited, const EventDialogRun& run) {
  EventDialogFields fields;
  openEventFields(fields, doc.song, *edited);
  while (run(fields, *edited)) {
    // The check is repeated here because `run` may be a caller's dialog that does no checks of its
    // own.
    FieldRefusal refused = checkEventFields(fields, doc.song, *edited);
    if (!refused) {
      TempoKeep keep = TempoKeep::BarAndBeat;
      uint32_t from = 0;
      if (fieldsChangeTempo(doc.song, fields, *edited, &from) &&
          !askTempoKeepAfter(parent, doc.song, from, &keep))
        return false;
      const EditResult result = applyEventFields(doc, edited, fields, keep);
      // The edit bracket has said why it could take no undo snapshot.
      if (!result.isDone() && result.reason != noSnapshotReason) showError(doc, 0, result.reason);
      return result.isDone();
    }
    showError(doc, 0, refused.message);
    // The loop reopens the dialog on the same fields, so the typed text is kept.
    fields.focus = refused.field;
  }
  return false;
}

}  // namespace

bool editCurrentEvent(QWidget* parent, Document& doc, const EventDialogRun& run) {
  bool changed = false;
  runGuarded(doc, "the Event dialog", [&] {
    Event* event = currentRowEvent(doc);
    // With no current event, or with the song unavailable, nothing opens and the result stays
    // false.
    if (!event || !acquireSong(doc)) return;
    const EventDialogRun window = [&](EventDialogFields& fields, const Event& edited) {
      return runEventDialogWindow(parent, doc.song, fields, edited);
    };
    changed = editEvent(parent, doc, event, run ? run : window);
    if (isSongBusy(doc)) releaseSong(doc);  // Ok's edit bracket has released it already
  });
  return changed;
}

}  // namespace duzidu
