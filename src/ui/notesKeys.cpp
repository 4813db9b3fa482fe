// The Notes view's keys: Delete, the arrows by a grid step or a semitone (Shift+Up/Down an
// octave) and Enter.
#include <QKeyEvent>

#include "ui/notesView.h"

namespace duzidu {

void NotesView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const uint32_t at = selection_.empty() ? 0 : selection_.front()->tick;
  switch (event->key()) {
    case Qt::Key_Delete:
      deleteSelection();
      break;
    case Qt::Key_Left:
      moveSelection(-int64_t(gridStep(at > 0 ? at - 1 : 0)), 0);
      break;
    case Qt::Key_Right:
      moveSelection(gridStep(at), 0);
      break;
    case Qt::Key_Up:
      moveSelection(0, shift ? 12 : 1);
      break;
    case Qt::Key_Down:
      moveSelection(0, shift ? -12 : -1);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      editSelected();
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

}  // namespace duzidu
