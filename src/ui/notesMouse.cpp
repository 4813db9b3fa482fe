// The Notes view's mouse: the wheel zooms, a press selects, a drag moves, resizes or boxes, a
// double-click draws or opens the note.
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "ui/notesSource.h"
#include "ui/notesView.h"

namespace duzidu {

namespace {

constexpr int resizeGrip = 4;  // pixels at a note's right end that resize it

}  // namespace

void NotesView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 units per wheel notch; a finer delta under one notch gives 0 steps and is
  // passed on for scrolling.
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return QAbstractScrollArea::wheelEvent(event);
  // 1.25 per notch: two notches zoom by 1.5625, and one notch back by 0.8.
  const double factor = std::pow(1.25, steps);
  // Ctrl zooms time, passing the pointer's x along; Ctrl+Shift zooms pitch; without Ctrl the base
  // class scrolls.
  if (event->modifiers() & Qt::ControlModifier) {
    if (event->modifiers() & Qt::ShiftModifier)
      zoomPitch(factor);
    else
      zoomTime(factor, int(event->position().x()));
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void NotesView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus();
  const QPoint point = event->position().toPoint();
  // Both points start at the press, so paintNotes outlines nothing until the pointer moves.
  pressPoint_ = dragPoint_ = point;
  pressedShift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  drag_ = Drag::None;
  // A press on the keyboard or the ruler starts no drag.
  if (point.x() < keyboardWidth() || point.y() < rulerHeight()) return;
  NoteSpan note;
  if (!noteAt(point, note)) {
    drag_ = Drag::Box;
    // Empty space starts a box; without Shift the selection is cleared first, so the box picks a
    // fresh one.
    if (!pressedShift_) select({});
    return;
  }
  Event* on = source_.song().eventIndex[note.on];
  // Shift toggles: a note already selected leaves the selection and no drag starts.
  if (pressedShift_) {
    NoteSelection more = selection_;
    auto found = std::find(more.begin(), more.end(), on);
    if (found != more.end()) {
      more.erase(found);
      select(more);
      return;
    }
    more.push_back(on);
    select(more);
  } else if (!isSelected(note.on)) {
    select({on});
  }
  pressed_ = note;
  const int endX = std::max(xAt(note.start) + 1, xAt(note.end));
  // A resize needs the press within 4 pixels of the note's end and the note wider than 8 pixels; a
  // note from x 100 to 120 pressed at 117 resizes, a 6-pixel note always moves.
  drag_ = endX - point.x() <= resizeGrip && endX - xAt(note.start) > 2 * resizeGrip ? Drag::Resize
                                                                                    : Drag::Move;
  // The lists follow the note pressed.
  std::rotate(selection_.begin(), std::find(selection_.begin(), selection_.end(), on),
              std::find(selection_.begin(), selection_.end(), on) + 1);
  source_.goToEvent(note.on);
}

void NotesView::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::None) return;
  dragPoint_ = event->position().toPoint();
  viewport()->update();
}

void NotesView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_ == Drag::None) return;
  const Drag drag = drag_;
  drag_ = Drag::None;
  const QPoint point = event->position().toPoint();
  // Alt drags without the grid.
  const NotesGrid kept = grid_;
  // grid_ is put back at the end of this release, so Alt affects only this drag.
  if (event->modifiers() & Qt::AltModifier) grid_ = NotesGrid::Off;
  if (drag == Drag::Box) {
    const QRect box = QRect(pressPoint_, point).normalized();
    // A box under 3 pixels both ways is treated as a plain click and changes nothing more.
    if (box.width() > 2 || box.height() > 2) {
      ensureIndex();
      NoteSelection chosen = pressedShift_ ? selection_ : NoteSelection{};
      // The box's top is kept below the ruler, and the walk runs down from its pitch to the bottom
      // one, never below 0.
      const int top = pitchAt(std::max(box.top(), rulerHeight()));
      const int bottom = std::max(0, pitchAt(box.bottom()));
      for (int pitch = top; pitch >= bottom && pitch >= 0; --pitch)
        index_.forEachBar(pitch, tickAt(box.left()), tickAt(box.right()) + 1, 1,
                          [&](const NoteBar& bar) {
                            Event* on = source_.song().eventIndex[bar.note->on];
                            // Notes already selected are not added again, so Shift keeps the old
                            // selection and appends new notes without duplicates.
                            if (!isSelected(bar.note->on)) chosen.push_back(on);
                          });
      select(chosen);
    }
  } else if (drag == Drag::Move && point != pressPoint_) {
    // The pixel offset times ticks per pixel, rounded, moves the pressed note's start: a 10-pixel
    // drag at 12 ticks per pixel from tick 480 aims at 600 before snapping. The whole selection
    // moves by the pressed note's snapped offset.
    const int64_t shifted = int64_t(pressed_.start) +
                            int64_t(std::llround((point.x() - pressPoint_.x()) * ticksPerPixel_));
    const uint32_t target = snap(uint32_t(std::clamp<int64_t>(shifted, 0, 0x7FFFFFFF)), true);
    const int fromPitch = pitchAt(pressPoint_.y());
    // The pitch changes only when both the press and the release lie on a pitch row (pitch not
    // negative).
    const int toPitch = pitchAt(std::max(point.y(), rulerHeight()));
    moveSelection(int64_t(target) - int64_t(pressed_.start),
                  toPitch >= 0 && fromPitch >= 0 ? toPitch - fromPitch : 0);
  } else if (drag == Drag::Resize && point != pressPoint_) {
    // The same arithmetic on the pressed note's end gives the change in length for the whole
    // selection.
    const int64_t shifted = int64_t(pressed_.end) +
                            int64_t(std::llround((point.x() - pressPoint_.x()) * ticksPerPixel_));
    const uint32_t target = snap(uint32_t(std::clamp<int64_t>(shifted, 0, 0x7FFFFFFF)), true);
    resizeSelection(int64_t(target) - int64_t(pressed_.end));
  }
  grid_ = kept;
  viewport()->update();
}

void NotesView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  if (point.x() < keyboardWidth() || point.y() < rulerHeight()) return;
  drag_ = Drag::None;
  NoteSpan note;
  if (noteAt(point, note)) {
    editSelected();
    return;
  }
  // A double-click on a note edits the selection; on empty space it draws a new note at that tick
  // and pitch.
  drawNoteAt(tickAt(point.x()), pitchAt(point.y()));
}

}  // namespace duzidu
