#include "ui/notesView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "model/positionText.h"
#include "model/timing.h"
#include "ui/listCell.h"
#include "ui/notesSource.h"

namespace duzidu {

namespace {

constexpr int topPitch = pitchCount - 1;
constexpr int smallestRow = 2;
constexpr int largestRow = 32;
constexpr double fewestTicksPerPixel = 1.0 / 16;
constexpr int resizeGrip = 4;  // pixels at a note's right end that resize it

bool isBlackKey(int pitch) {
  switch (pitch % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
      return true;
    default:
      return false;
  }
}

// The first tick of the bar the tick lies in.
uint32_t barStartAt(const Song& song, uint32_t tick) {
  const uint32_t start = positionToTick(song, {tickToPosition(song, tick).bar, 0, 0});
  return start <= tick ? start : 0;
}

}  // namespace

NotesView::NotesView(const NotesSource& source, QWidget* parent)
    : QAbstractScrollArea(parent), source_(source) {
  setFont(listFont());
  viewport()->setFont(listFont());
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(false);
  rowHeight_ = std::max(smallestRow, QFontMetrics(viewport()->font()).height() * 2 / 3);
  measure();
}

void NotesView::measure() {
  const QFontMetrics metrics(viewport()->font());
  keyboardWidth_ = metrics.horizontalAdvance(QStringLiteral("C#10")) * 2 + 8;
  rulerHeight_ = metrics.height() + 4;
}

int NotesView::xAt(uint32_t tick) const {
  const double x = (double(tick) - double(originTick_)) / ticksPerPixel_;
  return keyboardWidth() + int(std::clamp(std::floor(x), -1e6, 1e6));
}

uint32_t NotesView::tickAt(int x) const {
  const double tick = double(originTick_) + double(x - keyboardWidth()) * ticksPerPixel_;
  return uint32_t(std::clamp(std::floor(tick), 0.0, double(0x7FFFFFFF)));
}

int NotesView::yAt(int pitch) const {
  return rulerHeight() + (topPitch - pitch) * rowHeight_ - verticalScrollBar()->value();
}

int NotesView::pitchAt(int y) const {
  const int row = (y - rulerHeight() + verticalScrollBar()->value());
  if (row < 0) return -1;
  const int pitch = topPitch - row / rowHeight_;
  return pitch >= 0 ? pitch : -1;
}

const NoteIndex& NotesView::index() {
  ensureIndex();
  return index_;
}

void NotesView::ensureIndex() {
  TrackFilter shown = source_.shownTracks();
  if (!stale_ && shown == shown_) return;
  shown_ = std::move(shown);
  index_.build(source_.song(), shown_);
  stale_ = false;
  refreshSelectedOns();
  updateScrollBars();
}

void NotesView::songChanged() {
  // Another edit (an undo, a dialog) may have freed the selected events.
  if (!ownEdit_) {
    selection_.clear();
    selectedOns_.clear();
    selectedPitches_.reset();
  }
  stale_ = true;
  if (isVisible()) {
    ensureIndex();
    viewport()->update();
    emit viewChanged();
  }
}

void NotesView::refreshSelectedOns() {
  selectedOns_.clear();
  selectedPitches_.reset();
  const Song& song = source_.song();
  NoteSelection kept;
  for (Event* on : selection_)
    if (on->index < song.eventIndex.size() && song.eventIndex[on->index] == on) {
      selectedOns_.insert(on->index);
      selectedPitches_.set(notePitch(*on));
      kept.push_back(on);
    }
  selection_ = std::move(kept);
}

void NotesView::select(const NoteSelection& selection) {
  selection_ = selection;
  refreshSelectedOns();
  viewport()->update();
  emit viewChanged();
}

void NotesView::follow() {
  if (!isVisible()) return;
  ensureIndex();
  const Song& song = source_.song();
  // The current event of the lists is the selected note here.
  NoteRef ref = index_.find(song, source_.currentEvent());
  if (ref.valid()) {
    const NoteSpan& note = index_.at(ref);
    if (!isSelected(note.on)) select({song.eventIndex[note.on]});
    const int y = yAt(ref.pitch);
    if (y < rulerHeight() || y + rowHeight_ > viewport()->height())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + y -
                                    (rulerHeight() + viewport()->height()) / 2);
  }
  // The position in view: a page on when it leaves it, as playback with Follow goes on.
  const uint32_t tick = source_.currentTick();
  const double width = double(viewport()->width() - keyboardWidth()) * ticksPerPixel_;
  if (tick < originTick_ || double(tick) >= double(originTick_) + width)
    setOrigin(int64_t(tick) - int64_t(width / 10));
  viewport()->update();
  emit viewChanged();
}

void NotesView::setOrigin(int64_t tick) {
  const int64_t limit = horizontalScrollBar()->maximum();
  originTick_ = uint32_t(std::clamp<int64_t>(tick, 0, std::max<int64_t>(limit, 0)));
  horizontalScrollBar()->setValue(int(originTick_));
}

void NotesView::updateScrollBars() {
  const int width = std::max(1, viewport()->width() - keyboardWidth());
  const int height = std::max(1, viewport()->height() - rulerHeight());
  const uint32_t end = songEndTick(source_.song());
  const int64_t visible = std::max<int64_t>(1, int64_t(width * ticksPerPixel_));
  QScrollBar* h = horizontalScrollBar();
  h->setRange(0, int(std::clamp<int64_t>(int64_t(end) + visible / 2 - visible, 0, 0x7FFFFFFF)));
  h->setPageStep(int(std::min<int64_t>(visible, 0x7FFFFFFF)));
  h->setSingleStep(int(std::max<int64_t>(1, visible / 10)));
  if (originTick_ > uint32_t(h->maximum())) originTick_ = uint32_t(h->maximum());
  h->setValue(int(originTick_));
  QScrollBar* v = verticalScrollBar();
  v->setRange(0, std::max(0, pitchCount * rowHeight_ - height));
  v->setPageStep(height);
  v->setSingleStep(rowHeight_);
}

void NotesView::scrollContentsBy(int, int) {
  originTick_ = uint32_t(horizontalScrollBar()->value());
  viewport()->update();
  emit viewChanged();
}

void NotesView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
  emit viewChanged();
}

void NotesView::showEvent(QShowEvent* event) {
  QAbstractScrollArea::showEvent(event);
  ensureIndex();
  if (centred_) return;
  centred_ = true;
  // Opened the first time on the middle of the song's notes (middle C when there are none).
  int low = pitchCount, high = -1;
  for (int pitch = 0; pitch < pitchCount; ++pitch)
    if (!index_.row(pitch).empty()) {
      low = std::min(low, pitch);
      high = pitch;
    }
  const int middle = high < 0 ? 60 : (low + high) / 2;
  verticalScrollBar()->setValue(yAt(middle) + verticalScrollBar()->value() - rulerHeight() -
                                (viewport()->height() - rulerHeight()) / 2);
}

void NotesView::hideEvent(QHideEvent* event) {
  // A closed window holds no index: it costs the song nothing.
  index_.clear();
  stale_ = true;
  QAbstractScrollArea::hideEvent(event);
}

void NotesView::zoomTime(double factor, int x) {
  if (x < keyboardWidth()) x = keyboardWidth() + (viewport()->width() - keyboardWidth()) / 2;
  const uint32_t anchor = tickAt(x);
  const double most = std::max(1.0, double(songEndTick(source_.song())) / 16);
  ticksPerPixel_ = std::clamp(ticksPerPixel_ / factor, fewestTicksPerPixel, most);
  updateScrollBars();
  setOrigin(int64_t(double(anchor) - double(x - keyboardWidth()) * ticksPerPixel_));
  viewport()->update();
  emit viewChanged();
}

void NotesView::zoomPitch(double factor) {
  const int middle = pitchAt(rulerHeight() + (viewport()->height() - rulerHeight()) / 2);
  rowHeight_ = std::clamp(int(std::lround(rowHeight_ * factor)), smallestRow, largestRow);
  if (factor > 1 && rowHeight_ < largestRow && rowHeight_ == int(rowHeight_ * factor)) ++rowHeight_;
  updateScrollBars();
  if (middle >= 0)
    verticalScrollBar()->setValue((topPitch - middle) * rowHeight_ -
                                  (viewport()->height() - rulerHeight()) / 2);
  viewport()->update();
  emit viewChanged();
}

void NotesView::fitSong() {
  const int width = std::max(1, viewport()->width() - keyboardWidth());
  ticksPerPixel_ = std::max(fewestTicksPerPixel, double(songEndTick(source_.song()) + 1) / width);
  updateScrollBars();
  setOrigin(0);
  viewport()->update();
  emit viewChanged();
}

void NotesView::setColourByChannel(bool byChannel) {
  byChannel_ = byChannel;
  viewport()->update();
}

uint32_t NotesView::gridStep(uint32_t tick) const {
  const Song& song = source_.song();
  const uint32_t quarter = ticksPerQuarter(song);
  const TimeSignature signature = timeSignatureAt(song, tick);
  const uint32_t beat =
      std::max<uint32_t>(1, quarter * 4 / std::max<uint32_t>(1, signature.denominator));
  uint32_t step = 1;
  switch (grid_) {
    case NotesGrid::Bar:
      step = beat * std::max<uint32_t>(1, signature.numerator);
      break;
    case NotesGrid::Beat:
      step = beat;
      break;
    case NotesGrid::Eighth:
      step = quarter / 2;
      break;
    case NotesGrid::Sixteenth:
      step = quarter / 4;
      break;
    case NotesGrid::ThirtySecond:
      step = quarter / 8;
      break;
    case NotesGrid::Triplet:
      step = quarter / 3;
      break;
    case NotesGrid::Off:
      step = 1;
      break;
  }
  return std::max<uint32_t>(1, step);
}

// Snaps to the grid counted from the start of the tick's bar, so it keeps to the bars where the
// time signature changes.
uint32_t NotesView::snap(uint32_t tick, bool nearest) const {
  if (grid_ == NotesGrid::Off) return tick;
  const Song& song = source_.song();
  const uint32_t barStart = barStartAt(song, tick);
  const uint32_t step = gridStep(tick);
  uint32_t offset = tick - barStart;
  uint32_t snapped = offset / step * step;
  if (nearest && offset - snapped >= (step + 1) / 2) snapped += step;
  return barStart + snapped;
}

bool NotesView::noteAt(QPoint point, NoteSpan& found) {
  const int pitch = pitchAt(point.y());
  if (pitch < 0 || point.x() < keyboardWidth() || point.y() < rulerHeight()) return false;
  ensureIndex();
  // A note narrower than a pixel is hit across its pixel.
  const uint32_t from = tickAt(point.x());
  const uint32_t to = tickAt(point.x() + 1);
  bool hit = false;
  index_.forEachBar(pitch, from, std::max(to, from + 1), 1, [&](const NoteBar& bar) {
    found = *bar.note;  // the latest starting note under the point wins: it is drawn on top
    hit = true;
  });
  return hit;
}

QRect NotesView::noteRect(uint32_t onIndex) {
  ensureIndex();
  NoteRef ref = index_.find(source_.song(), onIndex);
  if (!ref.valid()) return {};
  const NoteSpan& note = index_.at(ref);
  const int x0 = xAt(note.start);
  const int x1 = std::max(x0 + 1, xAt(note.end));
  return QRect(x0, yAt(ref.pitch), x1 - x0, rowHeight_);
}

// --- painting

// A colour per track or channel, spread round the hue circle; velocity as saturation, so a soft
// note is pale and a loud one strong. Made once per hue and shade, not per note drawn.
QColor NotesView::Colours::of(int key, uint8_t velocity, bool selected) {
  const int hue = int((int64_t(key) * 137) % 360 + 360) % 360;
  const int shade = selected ? shades : velocity * shades / 128;
  QRgb& made = table[size_t(hue) * (shades + 1) + size_t(shade)];
  if (!made) {
    const int v = shade * 127 / shades;
    made = selected ? QColor::fromHsv(hue, 255, 90).rgb()
                    : QColor::fromHsv(hue, 40 + v * 215 / 127, 235 - v * 60 / 127).rgb();
  }
  return QColor::fromRgb(made);
}

void NotesView::paintEvent(QPaintEvent*) {
  ensureIndex();
  QPainter painter(viewport());
  const QRect area(keyboardWidth(), rulerHeight(), viewport()->width() - keyboardWidth(),
                   viewport()->height() - rulerHeight());
  painter.setClipRect(area);
  paintGrid(painter, area);
  paintNotes(painter, area);
  // The current position.
  const int x = xAt(source_.currentTick());
  if (x >= area.left() && x <= area.right()) {
    painter.setPen(QPen(QColor(200, 0, 0), 1));
    painter.drawLine(x, area.top(), x, area.bottom());
  }
  painter.setClipping(false);
  paintKeyboard(painter);
  paintRuler(painter);
}

void NotesView::paintGrid(QPainter& painter, const QRect& area) {
  const QPalette& p = palette();
  painter.fillRect(area, p.color(QPalette::Base));
  const QColor blackRow = p.color(QPalette::AlternateBase).darker(104);
  for (int pitch = topPitch; pitch >= 0; --pitch) {
    const int y = yAt(pitch);
    if (y > area.bottom()) break;
    if (y + rowHeight_ < area.top()) continue;
    if (isBlackKey(pitch)) painter.fillRect(area.left(), y, area.width(), rowHeight_, blackRow);
    if (pitch % 12 == 0 && rowHeight_ >= 4) {
      painter.setPen(p.color(QPalette::Mid));
      painter.drawLine(area.left(), y + rowHeight_ - 1, area.right(), y + rowHeight_ - 1);
    }
  }
  if (source_.hasMarkedRange()) {
    const int x0 = std::max(area.left(), xAt(source_.markFrom()));
    const int x1 = std::min(area.right() + 1, xAt(source_.markThru()));
    if (x1 > x0) {
      QColor shade = p.color(QPalette::Highlight);
      shade.setAlpha(45);
      painter.fillRect(x0, area.top(), x1 - x0, area.height(), shade);
    }
  }
  // Bar and beat lines from the time signatures; lines closer than a few pixels are left out.
  const Song& song = source_.song();
  const uint32_t from = tickAt(area.left());
  const uint32_t to = tickAt(area.right() + 1);
  const QColor barLine = p.color(QPalette::Mid);
  QColor beatLine = p.color(QPalette::Midlight);
  uint32_t tick = barStartAt(song, from);
  int lastX = -1000;
  for (int guard = 0; tick <= to && guard < 4096; ++guard) {
    const TimeSignature signature = timeSignatureAt(song, tick);
    const uint32_t beat = std::max<uint32_t>(
        1, ticksPerQuarter(song) * 4 / std::max<uint32_t>(1, signature.denominator));
    const uint32_t beats = std::max<uint32_t>(1, signature.numerator);
    const int x = xAt(tick);
    if (x - lastX >= 4) {
      painter.setPen(barLine);
      painter.drawLine(x, area.top(), x, area.bottom());
      lastX = x;
    }
    if (double(beat) / ticksPerPixel_ >= 6) {
      painter.setPen(beatLine);
      for (uint32_t b = 1; b < beats; ++b) {
        const int bx = xAt(tick + b * beat);
        painter.drawLine(bx, area.top(), bx, area.bottom());
      }
    }
    // At a wide zoom, bars are stepped over many at a time.
    const double barPixels = double(beat) * beats / ticksPerPixel_;
    const uint64_t skip = barPixels >= 4 ? 1 : uint64_t(std::ceil(4 / barPixels));
    const uint64_t next = uint64_t(tick) + uint64_t(beat) * beats * skip;
    if (next > 0x7FFFFFFF) break;
    tick = uint32_t(next);
  }
}

void NotesView::paintNotes(QPainter& painter, const QRect& area) {
  const uint32_t from = tickAt(area.left());
  const uint32_t to = tickAt(area.right() + 1) + 1;
  // Dense zooms: one bar per pixel column and pitch.
  const uint32_t perColumn = ticksPerPixel_ > 1 ? uint32_t(ticksPerPixel_) : 1;
  const int top = std::min(topPitch, pitchAt(area.top()));
  const int bottomY = std::min(area.bottom(), yAt(0) + rowHeight_ - 1);
  const int bottom = std::max(0, pitchAt(bottomY));
  const QColor edge = palette().color(QPalette::Text);
  // xAt for the ticks of the window, without its guards: every tick here is near the window.
  const double perPixel = 1 / ticksPerPixel_;
  const double origin = double(originTick_);
  const int left = keyboardWidth();
  const double farLeft = area.left() - 1, farRight = area.right() + 2;
  auto x = [&](uint32_t tick) {
    return int(std::clamp((double(tick) - origin) * perPixel + left, farLeft, farRight));
  };
  for (int pitch = top; pitch >= bottom; --pitch) {
    const int y = yAt(pitch);
    const bool anySelected = selectedPitches_.test(size_t(pitch));
    index_.forEachBar(pitch, from, to, perColumn, [&](const NoteBar& bar) {
      const int x0 = x(bar.start);
      const int x1 = std::max(x0 + 1, x(bar.end));
      const int key = byChannel_ ? lookChannel(bar.look) : lookTrack(bar.look);
      const bool selected = anySelected && isSelected(bar.note->on);
      const QRect r(x0, y, x1 - x0, rowHeight_);
      painter.fillRect(r, colours_.of(key, lookVelocity(bar.look), selected));
      if (r.width() >= 4 && rowHeight_ >= 4) {
        painter.setPen(edge);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
      }
    });
  }
  // What a drag would make of the selection, outlined.
  if ((drag_ == Drag::Move || drag_ == Drag::Resize || drag_ == Drag::Box) &&
      dragPoint_ != pressPoint_) {
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
    if (drag_ == Drag::Box) {
      painter.drawRect(QRect(pressPoint_, dragPoint_).normalized());
      return;
    }
    const int dx = dragPoint_.x() - pressPoint_.x();
    const int dy =
        drag_ == Drag::Move ? (pitchAt(pressPoint_.y()) - pitchAt(dragPoint_.y())) * rowHeight_ : 0;
    for (Event* on : selection_) {
      QRect r = noteRect(on->index);
      if (r.isEmpty()) continue;
      if (drag_ == Drag::Move)
        r.translate(dx, dy);
      else
        r.setRight(std::max(r.left(), r.right() + dx));
      painter.drawRect(r);
    }
  }
}

void NotesView::paintKeyboard(QPainter& painter) {
  const int width = keyboardWidth();
  const int black = width * 3 / 5;
  const QPalette& p = palette();
  const QRect keys(0, rulerHeight(), width, viewport()->height() - rulerHeight());
  painter.save();
  painter.setClipRect(keys);
  painter.fillRect(keys, QColor(250, 250, 250));
  const QFontMetrics metrics(viewport()->font());
  char name[noteNameSize];
  for (int pitch = topPitch; pitch >= 0; --pitch) {
    const int y = yAt(pitch);
    if (y > keys.bottom()) break;
    if (y + rowHeight_ < keys.top()) continue;
    painter.setPen(QColor(170, 170, 170));
    if (isBlackKey(pitch))
      painter.fillRect(0, y, black, rowHeight_, QColor(30, 30, 30));
    else if (!isBlackKey(pitch + 1))
      painter.drawLine(0, y, width, y);  // E-F and B-C meet without a black key between
    // The C of each octave is named as the event list names it (C 6 is middle C) at the white
    // end of its key, and every white key where the rows are tall enough.
    if (pitch % 12 == 0 || (!isBlackKey(pitch) && rowHeight_ >= metrics.height())) {
      formatNoteName(uint8_t(pitch), name);
      painter.setPen(p.color(QPalette::Text));
      painter.drawText(
          QRect(0, y + rowHeight_ / 2 - metrics.height() / 2, width - 3, metrics.height()),
          Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(name).trimmed());
    }
    if (pitch % 12 == 0) {
      painter.setPen(QColor(120, 120, 120));
      painter.drawLine(0, y + rowHeight_ - 1, width, y + rowHeight_ - 1);
    }
  }
  painter.setPen(p.color(QPalette::Mid));
  painter.drawLine(width - 1, keys.top(), width - 1, keys.bottom());
  painter.restore();
}

void NotesView::paintRuler(QPainter& painter) {
  const QPalette& p = palette();
  const int height = rulerHeight();
  const int left = keyboardWidth();
  const QRect ruler(left, 0, viewport()->width() - left, height);
  painter.save();
  painter.fillRect(QRect(0, 0, viewport()->width(), height), p.color(QPalette::Button));
  painter.setClipRect(ruler);
  if (source_.hasMarkedRange()) {
    const int x0 = std::max(left, xAt(source_.markFrom()));
    const int x1 = std::min(ruler.right() + 1, xAt(source_.markThru()));
    if (x1 > x0)
      painter.fillRect(x0, 0, x1 - x0, height, p.color(QPalette::Highlight).lighter(130));
  }
  const Song& song = source_.song();
  const QFontMetrics metrics(viewport()->font());
  const uint32_t to = tickAt(ruler.right() + 1);
  uint32_t tick = barStartAt(song, tickAt(left));
  int lastTextEnd = -1000;
  painter.setPen(p.color(QPalette::ButtonText));
  for (int guard = 0; tick <= to && guard < 4096; ++guard) {
    const TimeSignature signature = timeSignatureAt(song, tick);
    const uint32_t barTicks = std::max<uint32_t>(
        1, ticksPerQuarter(song) * 4 / std::max<uint32_t>(1, signature.denominator) *
               std::max<uint32_t>(1, signature.numerator));
    const int x = xAt(tick);
    const QString label = QString::number(tickToPosition(song, tick).bar + 1);
    if (x >= lastTextEnd) {
      painter.drawLine(x, height / 2, x, height - 1);
      painter.drawText(x + 2, metrics.ascent() + 1, label);
      lastTextEnd = x + metrics.horizontalAdvance(label) + 8;
    }
    const double barPixels = double(barTicks) / ticksPerPixel_;
    const uint64_t skip = barPixels >= 4 ? 1 : uint64_t(std::ceil(4 / barPixels));
    const uint64_t next = uint64_t(tick) + uint64_t(barTicks) * skip;
    if (next > 0x7FFFFFFF) break;
    tick = uint32_t(next);
  }
  const int x = xAt(source_.currentTick());
  painter.setPen(QPen(QColor(200, 0, 0), 1));
  painter.drawLine(x, 0, x, height - 1);
  painter.restore();
  painter.setPen(p.color(QPalette::Mid));
  painter.drawLine(0, height - 1, viewport()->width(), height - 1);
}

// --- editing

void NotesView::runEdit(const std::string& refusal, const std::function<void(Song&)>& change) {
  refusal_.clear();
  if (!refusal.empty()) {
    refusal_ = QString::fromStdString(refusal);
    QApplication::beep();
    emit refused(refusal_);
    return;
  }
  ownEdit_ = true;
  const bool done = source_.edit(change);
  ownEdit_ = false;
  if (!done) {
    refusal_ = tr("The song is busy.");
    emit refused(refusal_);
  }
  stale_ = true;
  ensureIndex();
  // The first selected note becomes the lists' current event.
  if (done && !selection_.empty()) source_.goToEvent(selection_.front()->index);
  viewport()->update();
  emit viewChanged();
}

void NotesView::moveSelection(int64_t ticks, int semitones) {
  if (selection_.empty() || (ticks == 0 && semitones == 0)) return;
  ensureIndex();
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  runEdit(moveRefusal(source_.song(), index_, notes, ticks, semitones),
          [&](Song& song) { moveNotes(song, notes, ticks, semitones); });
}

void NotesView::resizeSelection(int64_t ticks) {
  if (selection_.empty() || ticks == 0) return;
  ensureIndex();
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  runEdit(resizeRefusal(source_.song(), index_, notes, ticks),
          [&](Song& song) { resizeNotes(song, notes, ticks); });
}

void NotesView::deleteSelection() {
  if (selection_.empty()) return;
  ensureIndex();
  std::vector<NoteSpan> notes = selectedSpans(source_.song(), index_, selection_);
  selection_.clear();
  selectedOns_.clear();
  selectedPitches_.reset();
  runEdit({}, [&](Song& song) { deleteNotes(song, notes); });
}

void NotesView::drawNoteAt(uint32_t tick, int pitch) {
  if (pitch < 0) return;
  ensureIndex();
  const uint32_t start = snap(tick, false);
  uint32_t length = gridStep(start);
  if (grid_ == NotesGrid::Off) {
    NotesGrid kept = grid_;
    grid_ = NotesGrid::Beat;
    length = gridStep(start);
    grid_ = kept;
  }
  const NewNote note{
      source_.currentTrack(), source_.currentChannel(), uint8_t(pitch), start, length,
      lastVelocity_};
  Event* drawn = nullptr;
  runEdit(drawRefusal(source_.song(), index_, note), [&](Song& song) {
    drawn = drawNote(song, note);
    selection_ = {drawn};
  });
}

void NotesView::setVelocity(const std::vector<NoteSpan>& notes, uint8_t velocity) {
  if (notes.empty()) return;
  velocity = std::clamp<uint8_t>(velocity, 1, 127);
  lastVelocity_ = velocity;
  runEdit({}, [&](Song& song) { setNoteVelocity(song, notes, velocity); });
}

void NotesView::editSelected() {
  if (selection_.empty()) return;
  source_.editEvent(selection_.front()->index);
}

void NotesView::wheelEvent(QWheelEvent* event) {
  const int steps = event->angleDelta().y() / 120;
  if (steps == 0) return QAbstractScrollArea::wheelEvent(event);
  const double factor = std::pow(1.25, steps);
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
  pressPoint_ = dragPoint_ = point;
  pressedShift_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  drag_ = Drag::None;
  if (point.x() < keyboardWidth() || point.y() < rulerHeight()) return;
  NoteSpan note;
  if (!noteAt(point, note)) {
    drag_ = Drag::Box;
    if (!pressedShift_) select({});
    return;
  }
  Event* on = source_.song().eventIndex[note.on];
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
  if (event->modifiers() & Qt::AltModifier) grid_ = NotesGrid::Off;
  if (drag == Drag::Box) {
    const QRect box = QRect(pressPoint_, point).normalized();
    if (box.width() > 2 || box.height() > 2) {
      ensureIndex();
      NoteSelection chosen = pressedShift_ ? selection_ : NoteSelection{};
      const int top = pitchAt(std::max(box.top(), rulerHeight()));
      const int bottom = std::max(0, pitchAt(box.bottom()));
      for (int pitch = top; pitch >= bottom && pitch >= 0; --pitch)
        index_.forEachBar(pitch, tickAt(box.left()), tickAt(box.right()) + 1, 1,
                          [&](const NoteBar& bar) {
                            Event* on = source_.song().eventIndex[bar.note->on];
                            if (!isSelected(bar.note->on)) chosen.push_back(on);
                          });
      select(chosen);
    }
  } else if (drag == Drag::Move && point != pressPoint_) {
    const int64_t shifted = int64_t(pressed_.start) +
                            int64_t(std::llround((point.x() - pressPoint_.x()) * ticksPerPixel_));
    const uint32_t target = snap(uint32_t(std::clamp<int64_t>(shifted, 0, 0x7FFFFFFF)), true);
    const int fromPitch = pitchAt(pressPoint_.y());
    const int toPitch = pitchAt(std::max(point.y(), rulerHeight()));
    moveSelection(int64_t(target) - int64_t(pressed_.start),
                  toPitch >= 0 && fromPitch >= 0 ? toPitch - fromPitch : 0);
  } else if (drag == Drag::Resize && point != pressPoint_) {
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
  drawNoteAt(tickAt(point.x()), pitchAt(point.y()));
}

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
