/*
 * Paints the strip under the note grid, either each note's velocity as a vertical stem or one
 * controller's or the pitch bend's value as a step line, and lets a left drag set velocities. It
 * borrows the view's geometry (keyboardWidth, tickAt, xAt, ticksPerPixel) so its pixel columns
 * line up with the notes above, and reads the song and the shown tracks through the NotesSource. A
 * velocity drag runs in three calls: the press picks a stem into draggedOn_, each move stores
 * dragY_ so paintVelocities draws that stem at the pointer, and the release writes the velocity
 * through the view and clears draggedOn_. shown_ picks the mode and, through largestValue, the
 * vertical scale that yAt and valueAt share.
 */
#include "ui/notesLane.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "model/timing.h"
#include "ui/notesSource.h"
#include "ui/notesView.h"

namespace duzidu {

namespace {

// Pixels kept free above and below the value scale; yAt and valueAt both use it, so they stay each
// other's inverse.
constexpr int margin = 3;
// At most this many events are read back from a pixel column for its value: a column of a
// dense song shows its last value among them.
constexpr int columnLookBack = 256;

// An empty filter shows every track; otherwise an event shows only when its track index is
// non-negative, inside the filter and set there.
bool trackShown(const TrackFilter& shown, const Event& e) {
  return shown.empty() ||
         (e.track >= 0 && size_t(e.track) < shown.size() && shown[size_t(e.track)]);
}

// The value an event sets in the lane, or -1.
int laneValue(const Event& e, int shown) {
  // Pitch bend is a 0xEn message with two data bytes joined low seven bits first: data 0x00, 0x40
  // gives 0x40 << 7 = 8192, the centre.
  if (shown == lanePitchBend)
    return (e.status & 0xF0) == 0xE0 && e.length >= 2 ? (e.data()[0] & 0x7F) | (e.data()[1] & 0x7F) << 7
                                                      : -1;
  // A controller is a 0xBn message whose first data byte is the lane's controller number; its
  // value is the second byte masked to 7 bits.
  return (e.status & 0xF0) == 0xB0 && e.length >= 2 && e.data()[0] == shown ? e.data()[1] & 0x7F : -1;
}

// The first event at or after the tick; null past the last.
const Event* firstEventFrom(const Song& song, uint32_t tick) {
  // If the event found lies before the tick, its successor is the first one at or after it;
  // otherwise step back over earlier events at or after the tick so the earliest of a run of equal
  // ticks is returned.
  const Event* e = findEventAtTick(song, tick);
  if (!e) return nullptr;
  if (e->tick < tick) return e->next();
  while (e->prev() && e->prev()->tick >= tick) e = e->prev();
  return e;
}

}  // namespace

NotesLane::NotesLane(const NotesSource& source, NotesView* view, QWidget* parent)
    : QWidget(parent), source_(source), view_(view) {
  setMinimumHeight(48);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void NotesLane::setShown(int shown) {
  shown_ = shown;
  update();
}

int NotesLane::yAt(int value) const {
  // The drawable height is at least 1 so valueAt never divides by zero. Value 0 maps to the bottom
  // (margin + h) and largestValue to the top (margin): a 48-pixel lane gives h = 42, and velocity
  // 64 lands at 3 + 42 - 64 * 42 / 127 = 24.
  const int h = std::max(1, height() - 2 * margin);
  return margin + h - int(int64_t(value) * h / largestValue());
}

int NotesLane::valueAt(int y) const {
  const int h = std::max(1, height() - 2 * margin);
  // The inverse of yAt, truncated and clamped to the scale: y 24 in a 48-pixel lane gives (45 -
  // 24) * 127 / 42 = 63, so a round trip can lose one step.
  return std::clamp(int(int64_t(margin + h - y) * largestValue() / h), 0, largestValue());
}

void NotesLane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  // The title sits in a column as wide as the view's keyboard, so the lane's data starts at the
  // same x as the notes above.
  painter.fillRect(0, 0, view_->keyboardWidth(), height(), palette().color(QPalette::Button));
  painter.setPen(palette().color(QPalette::ButtonText));
  const QString title = shown_ == laneVelocity    ? tr("Velocity")
                        : shown_ == lanePitchBend ? tr("Pitch bend")
                                                  : tr("Ctrl %1").arg(shown_);
  painter.drawText(QRect(2, 0, view_->keyboardWidth() - 4, height()), Qt::AlignLeft | Qt::AlignTop,
                   title);
  // Clipping keeps the stems and the step line from drawing over the title column.
  painter.setClipRect(QRect(view_->keyboardWidth(), 0, width() - view_->keyboardWidth(), height()));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawLine(0, 0, width(), 0);
  if (shown_ == laneVelocity)
    paintVelocities(painter);
  else
    paintSteps(painter);
}

// One stem per pixel column: the loudest note starting there (the one dragged as it is dragged).
void NotesLane::paintVelocities(QPainter& painter) {
  const NoteIndex& index = view_->index();
  const Song& song = source_.song();
  const int left = view_->keyboardWidth();
  const int columns = std::max(0, width() - left);
  const uint32_t from = view_->tickAt(left);
  const uint32_t to = view_->tickAt(width()) + 1;
  // Passed to forEachBar as the ticks one pixel spans; below one tick per pixel it stays 1.
  const uint32_t perColumn = view_->ticksPerPixel() > 1 ? uint32_t(view_->ticksPerPixel()) : 1;
  std::vector<uint8_t> loudest(size_t(columns), 0);
  std::vector<uint8_t> selected(size_t(columns), 0);
  for (int pitch = 0; pitch < pitchCount; ++pitch)
    index.forEachBar(pitch, from, to, perColumn, [&](const NoteBar& bar) {
      // A bar that began before the window is skipped, so a stem stands only at a note's start.
      if (bar.start < from) return;
      const int column = view_->xAt(bar.start) - left;
      if (column < 0 || column >= columns) return;
      uint8_t velocity = noteVelocity(*song.eventIndex[bar.note->on]);
      // The dragged note shows the value under the pointer instead of its stored velocity, so its
      // stem follows the drag before anything is written.
      if (int64_t(bar.note->on) == draggedOn_) velocity = uint8_t(valueAt(dragY_));
      loudest[size_t(column)] = std::max(loudest[size_t(column)], velocity);
      if (view_->isSelected(bar.note->on)) selected[size_t(column)] = 1;
    });
  const QColor stem = palette().color(QPalette::Text);
  const QColor chosen = palette().color(QPalette::Highlight);
  for (int c = 0; c < columns; ++c) {
    // A zero means no note started in that column, so nothing is drawn there.
    if (!loudest[size_t(c)]) continue;
    painter.setPen(selected[size_t(c)] ? chosen : stem);
    const int x = left + c;
    const int y = yAt(loudest[size_t(c)]);
    painter.drawLine(x, height() - margin, x, y);
    // The small head on each stem is drawn only when zoomed in below 8 ticks per pixel.
    if (view_->ticksPerPixel() < 8) painter.drawRect(x - 1, y - 1, 2, 2);
  }
}

// A step line: per pixel column the value in force at its end.
void NotesLane::paintSteps(QPainter& painter) {
  const Song& song = source_.song();
  // An empty song leaves the lane blank.
  if (song.eventIndex.empty()) return;
  const TrackFilter shown = source_.shownTracks();
  const int left = view_->keyboardWidth();
  const Event* e = firstEventFrom(song, view_->tickAt(left));
  // The value before the window, looked for a bounded way back.
  int value = shown_ == lanePitchBend ? 8192 : -1;
  int looked = 0;
  // Reads back from the event before the window, or from the song's last event when none lies at
  // or after the window start, through at most 4 * 256 = 1024 events.
  for (const Event* b = e ? e->prev() : song.lastEvent; b && looked < 4 * columnLookBack;
       b = b->prev(), ++looked)
    if (trackShown(shown, *b) && laneValue(*b, shown_) >= 0) {
      value = laneValue(*b, shown_);
      break;
    }
  painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
  // -1 means no earlier point, so the first column drawn gets no vertical join.
  int lastY = value >= 0 ? yAt(value) : -1;
  for (int x = left; x < width(); ++x) {
    const uint32_t columnEnd = view_->tickAt(x + 1);
    const Event* last = nullptr;
    int walked = 0;
    // Walks the column's events, at most 256 of them, keeping the last that sets the lane's value.
    for (; e && e->tick < columnEnd && walked < columnLookBack; e = e->next(), ++walked)
      if (trackShown(shown, *e) && laneValue(*e, shown_) >= 0) last = e;
    // Events still left in the column after 256 steps: read back from the column's end, down to
    // the event where the forward walk stopped, then resume at the column's end.
    if (e && e->tick < columnEnd) {
      // A crowded column: read back from its end instead of walking all of it.
      const Event* after = firstEventFrom(song, columnEnd);
      const Event* back = after ? after->prev() : song.lastEvent;
      for (int k = 0; back && back != e->prev() && k < columnLookBack; ++k, back = back->prev())
        if (trackShown(shown, *back) && laneValue(*back, shown_) >= 0) {
          last = back;
          break;
        }
      e = after;
    }
    // A column without a matching event keeps the previous value, which gives the line its steps.
    if (last) value = laneValue(*last, shown_);
    if (value < 0) continue;
    const int y = yAt(value);
    // When the value changes, a vertical join at this x links the old height to the new one.
    if (lastY >= 0 && lastY != y) painter.drawLine(x, lastY, x, y);
    painter.drawLine(x, y, x + 1, y);
    lastY = y;
  }
}

std::vector<int> NotesLane::controllersInView() const {
  const Song& song = source_.song();
  std::vector<int> found;
  if (song.eventIndex.empty()) return found;
  const TrackFilter shown = source_.shownTracks();
  // Indexed by controller number, so the result comes out ascending and without duplicates.
  bool seen[128] = {};
  const uint32_t to = view_->tickAt(width());
  // A window over millions of events is sampled, not walked.
  int budget = 1 << 20;
  for (const Event* e = firstEventFrom(song, view_->tickAt(view_->keyboardWidth()));
       e && e->tick <= to && budget-- > 0; e = e->next())
    if ((e->status & 0xF0) == 0xB0 && e->length >= 2 && trackShown(shown, *e))
      seen[e->data()[0] & 0x7F] = true;
  for (int c = 0; c < 128; ++c)
    if (seen[c]) found.push_back(c);
  return found;
}

void NotesLane::mousePressEvent(QMouseEvent* event) {
  // Only the velocity lane is dragged, and only with the left button.
  if (shown_ != laneVelocity || event->button() != Qt::LeftButton) return;
  const int x = int(event->position().x());
  if (x < view_->keyboardWidth()) return;
  // The stem nearest the point, within a few pixels.
  const NoteIndex& index = view_->index();
  // Looks at bars starting from 3 pixels left to 4 pixels right of the press.
  const uint32_t from = view_->tickAt(x - 3);
  const uint32_t to = view_->tickAt(x + 4);
  // A stem must be under 4 pixels away, or exactly 4 when selected; at equal distance a selected
  // note replaces the one found before it.
  int best = 4;
  for (int pitch = 0; pitch < pitchCount; ++pitch)
    index.forEachBar(pitch, from, to, 1, [&](const NoteBar& bar) {
      const int distance = std::abs(view_->xAt(bar.start) - x);
      if (bar.start >= from &&
          (distance < best || (distance == best && view_->isSelected(bar.note->on)))) {
        best = distance;
        draggedOn_ = bar.note->on;
      }
    });
  // Stored even when no stem was picked; mouseMoveEvent and mouseReleaseEvent act only when
  // draggedOn_ is set.
  dragY_ = int(event->position().y());
  update();
}

void NotesLane::mouseMoveEvent(QMouseEvent* event) {
  if (draggedOn_ < 0) return;
  dragY_ = int(event->position().y());
  update();
}

void NotesLane::mouseReleaseEvent(QMouseEvent* event) {
  if (draggedOn_ < 0) return;
  // The note is copied out before draggedOn_ is cleared, so the next paint shows stored velocities
  // again.
  const uint32_t on = uint32_t(draggedOn_);
  draggedOn_ = -1;
  const int velocity = valueAt(int(event->position().y()));
  const Song& song = source_.song();
  const NoteIndex& index = view_->index();
  // A selected stem takes the selection with it.
  std::vector<NoteSpan> notes;
  // A selected stem sets the whole selection to one velocity; otherwise only its own note, and a
  // note the index cannot find leaves the list empty.
  if (view_->isSelected(on)) {
    notes = selectedSpans(song, index, view_->selection());
  } else {
    NoteRef ref = index.find(song, on);
    if (ref.valid()) notes.push_back(index.at(ref));
  }
  // Clamped to 1-127, so a drag to the bottom never writes velocity 0, which MIDI reads as a Note
  // Off.
  view_->setVelocity(notes, uint8_t(std::clamp(velocity, 1, 127)));
  update();
}

}  // namespace duzidu
