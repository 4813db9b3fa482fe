/*
 * Maps the viewport's pixels to the song's ticks and pitches, keeps the note index and the
 * selection in step with the song, and drives scrolling and zoom for the Notes view. xAt/tickAt
 * and yAt/pitchAt are inverse pairs built on originTick_, ticksPerPixel_, rowHeight_ and the
 * vertical scroll bar's value, all offset by the keyboard width and ruler height that measure()
 * sets. ensureIndex builds the index lazily, only when stale_ is set or the shown tracks differ.
 * songChanged either follows a single undo or redo run or marks the index stale, and hiding the
 * view drops the index. Zoom and fit change the scale, then updateScrollBars resets the ranges
 * before setOrigin clamps to them, and each change emits viewChanged for the lane.
 */
#include "ui/notesView.h"

#include <QScrollBar>
#include <algorithm>

#include "ui/listCell.h"
#include "ui/notesLayout.h"
#include "ui/notesSource.h"

namespace duzidu {

using notesLayout::barStartAt;
using notesLayout::topPitch;

namespace {

// Row heights stay within 2..32 pixels when zoomed; the lowest scale is one tick per 16 pixels.
constexpr int smallestRow = 2;
constexpr int largestRow = 32;
constexpr double fewestTicksPerPixel = 1.0 / 16;

}  // namespace

NotesView::NotesView(const NotesSource& source, QWidget* parent)
    : QAbstractScrollArea(parent), source_(source) {
  setFont(listFont());
  viewport()->setFont(listFont());
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  viewport()->setMouseTracking(false);
  // Two thirds of the font height, at least 2: a font 15 pixels high gives rows of 10.
  rowHeight_ = std::max(smallestRow, QFontMetrics(viewport()->font()).height() * 2 / 3);
  measure();
}

void NotesView::measure() {
  const QFontMetrics metrics(viewport()->font());
  // The keyboard is twice as wide as the text "C#10", plus 8 pixels.
  keyboardWidth_ = metrics.horizontalAdvance(QStringLiteral("C#10")) * 2 + 8;
  rulerHeight_ = metrics.height() + 4;
}

int NotesView::xAt(uint32_t tick) const {
  const double x = (double(tick) - double(originTick_)) / ticksPerPixel_;
  // The value is floored, then clamped to ±1e6 so ticks far off screen cannot overflow int; ticks
  // before the origin land left of the keyboard's edge.
  return keyboardWidth() + int(std::clamp(std::floor(x), -1e6, 1e6));
}

uint32_t NotesView::tickAt(int x) const {
  const double tick = double(originTick_) + double(x - keyboardWidth()) * ticksPerPixel_;
  // With origin 0 and 4 ticks per pixel, keyboardWidth + 10 gives tick 40; pixels before tick 0
  // give 0, and the top is kept within the scroll bar's int range.
  return uint32_t(std::clamp(std::floor(tick), 0.0, double(0x7FFFFFFF)));
}

int NotesView::yAt(int pitch) const {
  // topPitch sits in the first row, so a higher pitch gets a smaller y.
  return rulerHeight() + (topPitch - pitch) * rowHeight_ - verticalScrollBar()->value();
}

int NotesView::pitchAt(int y) const {
  const int row = (y - rulerHeight() + verticalScrollBar()->value());
  if (row < 0) return -1;
  // row is known to be non-negative here, so the division floors: with rows of 8, an offset of 17
  // is topPitch - 2, and offsets past the lowest pitch give -1.
  const int pitch = topPitch - row / rowHeight_;
  return pitch >= 0 ? pitch : -1;
}

const NoteIndex& NotesView::index() {
  ensureIndex();
  return index_;
}

void NotesView::ensureIndex() {
  TrackFilter shown = source_.shownTracks();
  // Rebuilds only when marked stale or when the shown tracks differ from those the index was built
  // for.
  if (!stale_ && shown == shown_) return;
  shown_ = std::move(shown);
  index_.build(source_.song(), shown_);
  // The change count lets followSongChange tell whether the next change is exactly one step on.
  indexChange_ = source_.changes().count;
  stale_ = false;
  // A rebuild can drop selected events, so the selection is pruned to those still in the song.
  refreshSelectedOns();
  updateScrollBars();
}

void NotesView::songChanged() {
  // The window's own edit brings the index up to date when it is done.
  if (ownEdit_) return;
  // Another edit (an undo, a dialog) may have freed the selected events.
  selection_.clear();
  selectedOns_.clear();
  selectedPitches_.reset();
  // A hidden view, or a change the index cannot follow in place, leaves the index to be rebuilt.
  if (!isVisible() || !followSongChange()) stale_ = true;
  if (isVisible()) {
    ensureIndex();
    viewport()->update();
    emit viewChanged();
  }
}

bool NotesView::followSongChange() {
  const SongChanges& changes = source_.changes();
  // Any of these fails the follow: a stale index, more than one change since the build, no valid
  // run, other shown tracks, or followRestore refusing the run.
  if (stale_ || changes.count != indexChange_ + 1 || !changes.lastRun.valid ||
      source_.shownTracks() != shown_ ||
      !index_.followRestore(source_.song(), changes.lastRun, shown_))
    return false;
  indexChange_ = changes.count;
  updateScrollBars();
  return true;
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
    // A selection that already holds the current note is left whole; otherwise the note becomes
    // the only selected one.
    if (!isSelected(note.on)) select({song.eventIndex[note.on]});
    const int y = yAt(ref.pitch);
    // When the row is above the ruler or below the viewport, the scroll moves its top to the
    // middle of the viewport, (rulerHeight + height) / 2.
    if (y < rulerHeight() || y + rowHeight_ > viewport()->height())
      verticalScrollBar()->setValue(verticalScrollBar()->value() + y -
                                    (rulerHeight() + viewport()->height()) / 2);
  }
  // The position in view: a page on when it leaves it, as playback with Follow goes on.
  const uint32_t tick = source_.currentTick();
  const double width = double(viewport()->width() - keyboardWidth()) * ticksPerPixel_;
  // Pages when the tick leaves the view: with 4000 ticks visible and tick 10000, the origin
  // becomes 9600, a tenth of the width before it.
  if (tick < originTick_ || double(tick) >= double(originTick_) + width)
    setOrigin(int64_t(tick) - int64_t(width / 10));
  viewport()->update();
  emit viewChanged();
}

void NotesView::setOrigin(int64_t tick) {
  const int64_t limit = horizontalScrollBar()->maximum();
  // Clamped to the scroll bar's maximum, so updateScrollBars must run first after any change of
  // scale.
  originTick_ = uint32_t(std::clamp<int64_t>(tick, 0, std::max<int64_t>(limit, 0)));
  horizontalScrollBar()->setValue(int(originTick_));
}

void NotesView::updateScrollBars() {
  const int width = std::max(1, viewport()->width() - keyboardWidth());
  const int height = std::max(1, viewport()->height() - rulerHeight());
  const uint32_t end = songEndTick(source_.song());
  const int64_t visible = std::max<int64_t>(1, int64_t(width * ticksPerPixel_));
  QScrollBar* h = horizontalScrollBar();
  // The song's end can scroll to the middle of the view: with end 10000 and 2000 ticks visible,
  // the maximum is 9000.
  h->setRange(0, int(std::clamp<int64_t>(int64_t(end) + visible / 2 - visible, 0, 0x7FFFFFFF)));
  h->setPageStep(int(std::min<int64_t>(visible, 0x7FFFFFFF)));
  h->setSingleStep(int(std::max<int64_t>(1, visible / 10)));
  // A shorter range pulls the origin back within it.
  if (originTick_ > uint32_t(h->maximum())) originTick_ = uint32_t(h->maximum());
  h->setValue(int(originTick_));
  QScrollBar* v = verticalScrollBar();
  // Total row pixels for all pitches, less the visible height.
  v->setRange(0, std::max(0, pitchCount * rowHeight_ - height));
  v->setPageStep(height);
  v->setSingleStep(rowHeight_);
}

void NotesView::scrollContentsBy(int, int) {
  // The horizontal scroll bar's value is the origin tick itself; dx and dy go unused because
  // painting reads both positions from the bars.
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
  // Centres the view only the first time it is shown.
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
  // yAt(middle) + value - rulerHeight is the row's offset in the content; subtracting half the
  // visible height centres that row.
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
  // An x left of the note area, such as the default -1, zooms around the middle of the note area.
  if (x < keyboardWidth()) x = keyboardWidth() + (viewport()->width() - keyboardWidth()) / 2;
  // The tick under x before the zoom is put back under x by setOrigin below.
  const uint32_t anchor = tickAt(x);
  const double most = std::max(1.0, double(songEndTick(source_.song())) / 16);
  // A factor of 2 halves ticks per pixel. The top limit keeps the song at least 16 pixels wide: a
  // song ending at 32000 allows at most 2000 ticks per pixel.
  ticksPerPixel_ = std::clamp(ticksPerPixel_ / factor, fewestTicksPerPixel, most);
  updateScrollBars();
  setOrigin(int64_t(double(anchor) - double(x - keyboardWidth()) * ticksPerPixel_));
  viewport()->update();
  emit viewChanged();
}

void NotesView::zoomPitch(double factor) {
  // The pitch at the middle of the note area stays at the middle after the zoom.
  const int middle = pitchAt(rulerHeight() + (viewport()->height() - rulerHeight()) / 2);
  // Rounded, then clamped to 2..32: rows of 8 times 1.5 become 12.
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
  // The song's end + 1 ticks over the width: end 9999 in 1000 pixels gives 10 ticks per pixel, and
  // never less than 1/16.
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
  // A beat is four quarters over the denominator: with 480 ticks per quarter, 6/8 gives 240 and a
  // Bar of 1440; a numerator or denominator of 0 counts as 1.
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
  // Subdivisions of a short quarter can come to 0, such as 1/32 with fewer than 8 ticks per
  // quarter, so the step never goes below 1.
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
  // Rounds down to the grid counted from the bar's start; nearest rounds up from half a step: with
  // step 120, offset 61 becomes 120 and offset 59 becomes 0.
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
  // The range is at least one tick wide even when a pixel holds less than a tick.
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
  // A note is at least one pixel wide, however short it is.
  const int x1 = std::max(x0 + 1, xAt(note.end));
  return QRect(x0, yAt(ref.pitch), x1 - x0, rowHeight_);
}

}  // namespace duzidu
