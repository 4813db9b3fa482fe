/*
 * Paints and drives the track list. A scroll area draws a header, one row per track with its
 * columns, and a strip of bar letters; a window wraps it with Track, Select and Mute menus. The
 * view reads the song from the document on each paint: layOut rebuilds the track summary, clamps
 * the current track, and works out the column edges and the first visible track and bar from the
 * current tick and track. Keys, clicks and the scroll bars change the document's current track or
 * bar through the list commands and then call refresh, which forgets the cached bar, resets the
 * scroll bars and repaints. A wheel scroll moves the view without moving the current position,
 * until that position changes. Each menu action runs its command, then refreshes the view and the
 * menu's enabled states.
 */
#include "ui/trackListWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

#include "document/appState.h"
#include "document/document.h"
#include "document/markRange.h"
#include "model/timing.h"
#include "tracks/trackListCommands.h"
#include "ui/dialogCommands.h"
#include "tracks/trackListText.h"
#include "tracks/trackSummary.h"
#include "ui/listCell.h"
#include "ui/markShade.h"
#include "ui/textRun.h"

namespace duzidu {

namespace {

// A song with no events counts as ending in bar 0. The horizontal scroll range and the wheel's
// limit take this bar or the current bar, whichever is later.
int32_t lastEventBar(const Song& song) {
  return song.lastEvent ? int32_t(tickToPosition(song, song.lastEvent->tick).bar) : 0;
}

// Shared by the view's key handling and the Mute menu's Toggle shortcut, and compared through
// altM[0], its only key combination.
const QKeySequence altM(Qt::ALT | Qt::Key_M);

}  // namespace

// Both scroll bars are always shown. Their actions go to verticalAction and horizontalAction,
// which move the current track and bar instead of scrolling pixels.
TrackListView::TrackListView(Document& doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc) {
  setFont(listFont());
  viewport()->setFont(listFont());
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { verticalAction(action); });
  connect(horizontalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { horizontalAction(action); });
}

TrackListView::~TrackListView() = default;

QStringList TrackListView::headerTexts() {
  QStringList texts;
  for (const TrackColumnInfo& column : trackColumns) texts << QString::fromUtf8(column.header);
  return texts;
}

// Static, so it works on any document. It rebuilds the summary first, and returns an empty list
// when the track is out of range or has no summary.
QStringList TrackListView::cellTexts(Document& doc, int track) {
  QStringList texts;
  rebuildTrackSummary(doc);
  const TrackSummary* summary = trackSummary(doc, track);
  if (!summary || track < 0 || size_t(track) >= doc.song.tracks.size()) return texts;
  char buffer[trackCellTextSize];
  for (int column = 0; column < trackColumnCount; column++)
    texts << QString::fromStdString(shownTrackCell(
        column, trackCellText(track, *summary, doc.song.tracks[size_t(track)], column, buffer),
        doc.song.encoding.name));
  return texts;
}

QString TrackListView::barLetters(int track) const {
  QString letters;
  const TrackSummary* summary = trackSummary(doc_, track);
  if (!summary) return letters;
  // The bar cells that are at least partly visible, rounded up: 95 px of bars area with 10 px
  // cells gives (95 + 9) / 10 = 10 cells. Bars past the track's last bar show as spaces.
  int cells = (viewport()->width() - edges_[9] + cellWidth_ - 1) / cellWidth_;
  for (int32_t bar = firstVisibleBar_; cells-- > 0; bar++)
    letters +=
        bar <= summary->lastBar ? QChar(barLetter(barsGridCell(doc_, bar, track))) : QChar(' ');
  return letters;
}

// Runs before every paint, hit test and scroll-bar update, so the widths follow the current font
// and viewport size.
void TrackListView::layOut() {
  rebuildTrackSummary(doc_);
  int32_t track = limitCurrentTrack(doc_);
  QFontMetrics metrics(viewport()->font());
  charWidth_ = columnWidth(viewport()->font());
  rowHeight_ = std::max(1, metrics.height());
  for (int c = 0; c < trackColumnCount; c++)
    edges_[c + 1] = edges_[c] + trackColumns[c].width * charWidth_;
  cellWidth_ = barCellWidth * charWidth_;

  int barsWidth = viewport()->width() - edges_[9];
  int cells = barsWidth > 0 ? barsWidth / cellWidth_ : 0;
  // The current bar may stand at most visibleBarCells cells right of the first visible bar. c
  // whole cells therefore give c - 1, so the current bar lands at most on the last whole cell; 7
  // cells give 6.
  doc_.visibleBarCells = cells <= 1 ? 1 : cells - 1;
  // A window lower than three rows has no page: the moves still step by one.
  doc_.visibleTrackRows = std::max(0, viewport()->height() / rowHeight_ - 2);
  // A wheel scroll keeps its view only until the current tick or track moves. After that the view
  // follows the current position again.
  if (scrolledAway_ && (scrolledTick_ != doc_.currentTick || scrolledTrack_ != track))
    scrolledAway_ = false;
  if (scrolledAway_) return;
  int32_t bar = currentBar();
  if (bar < firstVisibleBar_) firstVisibleBar_ = bar;
  if (bar - firstVisibleBar_ > doc_.visibleBarCells) firstVisibleBar_ = bar - doc_.visibleBarCells;
  // Scrolls so the current track becomes the page's last row. A track within the first page puts
  // the list at its top.
  if (track - firstVisibleTrack_ > doc_.visibleTrackRows)
    firstVisibleTrack_ = track < doc_.visibleTrackRows ? 0 : track - doc_.visibleTrackRows;
  if (track < firstVisibleTrack_) firstVisibleTrack_ = track;
}

// Fills and lines are drawn as they come, while most texts are gathered into the TextRun's two
// inks and drawn at the very end, on top of the fills. Texts the run refuses are drawn at once.
void TrackListView::paintEvent(QPaintEvent*) {
  layOut();
  QPainter painter(viewport());
  const QPalette& p = palette();
  const CellColors normal{p.color(QPalette::Text), p.color(QPalette::Base)};
  const CellColors highlight{p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)};
  const QColor line = p.color(QPalette::Text);
  const QFont& font = viewport()->font();
  // The run caches glyph lookups for one font, so it is rebuilt only when the font changes.
  if (!run_ || run_->font() != font) run_ = std::make_unique<TextRun>(font);
  const int ascent = QFontMetrics(font).ascent();
  const int h = rowHeight_;
  const int width = viewport()->width();
  const int height = viewport()->height();
  const int barsLeft = edges_[9];
  const int32_t bar = currentBar();
  const int32_t current = doc_.currentTrack;
  const int32_t count = doc_.song.trackCount;
  auto cell = [&](int column, int y) {
    return QRect(edges_[column], y, edges_[column + 1] - edges_[column], h);
  };
  // A text joins the glyph run of its ink; one the run cannot take is drawn on its own.
  auto text = [&](const char* utf8, const QRect& rect, int inset, bool highlighted) {
    // The bool picks the ink: false is ink 0 (normal) and true is ink 1 (highlighted), matching
    // the two draws at the end. QRect::right() is one pixel inside the rectangle's far edge, hence
    // the + 1.
    if (!run_->add(highlighted, utf8, rect.left() + inset, rect.top() + ascent, rect.right() + 1))
      drawCellText(painter, rect.adjusted(inset - textInset, 0, 0, 0), QString::fromUtf8(utf8),
                   highlighted ? highlight.text : normal.text);
  };

  // Header: "  No  " spans the number and play-mark columns; the play mark goes over it.
  QFont underlined = font;
  underlined.setUnderline(true);
  painter.setFont(underlined);
  QStringList headers = headerTexts();
  // The first header cell spans the number and play-mark columns and is drawn without the flag the
  // other headers get.
  drawCell(painter, QRect(0, 0, edges_[2], h), headers[0], normal, line, false);
  for (int c = 1; c < trackColumnCount; c++) drawCell(painter, cell(c, 0), headers[c], normal, line);
  painter.setFont(font);

  // The bars area, ruler included, in one fill, and the current bar's column in another.
  const int currentX = barsLeft + (bar - firstVisibleBar_) * cellWidth_;
  // Skipped when the columns alone fill the whole width.
  if (barsLeft < width) {
    painter.fillRect(QRect(barsLeft, 0, width - barsLeft, height), normal.background);
    drawMarkedBars(painter, p);
    // The current bar's column is filled only when it lies on screen, that is, not left of the
    // first visible bar and starting before the right edge.
    if (bar >= firstVisibleBar_ && currentX < width)
      painter.fillRect(QRect(currentX, 0, cellWidth_, height), highlight.background);
  }
  // The ruler: every fifth bar numbered.
  char number[16];
  // Only bars whose 1-based number is a multiple of 5 are labelled: index 4 prints 5. The text
  // gets five cells of room so longer numbers are not cut at one cell.
  for (int32_t b = firstVisibleBar_, x = barsLeft; x < width; b++, x += cellWidth_) {
    if ((b + 1) % 5) continue;
    std::snprintf(number, sizeof number, "%d", b + 1);
    text(number, QRect(x, 0, 5 * cellWidth_, h), 0, b == bar);
  }

  // Used only to find the tracks that share the current track's channel and port.
  const TrackSummary* currentSummary = count > 0 ? trackSummary(doc_, current) : nullptr;
  char buffer[trackCellTextSize];
  // Refilled with one count per drawn track row; drawLines reads it after the rows are painted.
  letteredCells_.clear();
  int32_t track = firstVisibleTrack_;
  // Rows past the last track still get the normal background over the columns. The loop stops at
  // the viewport's bottom.
  for (int y = h; y < height; y += h, track++) {
    const TrackSummary* summary = track < count ? trackSummary(doc_, track) : nullptr;
    const CellColors& row = summary && track == current ? highlight : normal;
    painter.fillRect(QRect(0, y, barsLeft, h), row.background);
    if (!summary) continue;
    const TrackEntry& entry = doc_.song.tracks[size_t(track)];
    bool selected = entry.flags & trackSelected;
    // A track with no channel (-1) never counts as sharing. The current track matches itself, so
    // its own channel cell is highlighted too.
    bool sharesChannel = currentSummary && summary->channel != -1 &&
                         summary->channel == currentSummary->channel &&
                         summary->port == currentSummary->port;
    for (int c = 0; c < trackColumnCount; c++) {
      const CellColors* colors = &row;
      // The number column shows whether the track is selected, whatever colour the row has.
      if (c == ColumnNumber) colors = selected ? &highlight : &normal;
      if (c == ColumnChannel && sharesChannel) colors = &highlight;
      // Only a cell whose colours differ from the row's needs its own fill; the row fill above
      // covered the rest.
      if (colors != &row) painter.fillRect(cell(c, y), colors->background);
      text(shownTrackCell(c, trackCellText(track, *summary, entry, c, buffer),
                          doc_.song.encoding.name)
               .c_str(),
           cell(c, y), textInset, colors == &highlight);
    }
    // The letters of the bars up to the track's last one.
    int cells = 0;
    // A one-character string whose second byte stays the terminator.
    char letter[2] = {0, 0};
    for (int32_t b = firstVisibleBar_, x = barsLeft; x < width && b <= summary->lastBar;
         b++, x += cellWidth_, cells++) {
      letter[0] = barLetter(barsGridCell(doc_, b, track));
      text(letter, QRect(x, y, cellWidth_, h), textInset, b == bar);
    }
    // One count per drawn track row, used to stand each bar line only where a row has a letter.
    letteredCells_.push_back(cells);
  }
  drawLines(painter, line);
  // Both inks are drawn last, so the texts stand over every fill and line drawn before.
  run_->draw(painter, 0, normal.text);
  run_->draw(painter, 1, highlight.text);
}

// Collects every line into lines_ first, then fills each as a 1-pixel-wide rectangle.
void TrackListView::drawLines(QPainter& painter, const QColor& color) {
  // The track rows' cells have a line at each edge: the left columns' lines run down all track
  // rows at once; a bar cell's lines stand where the cell has a letter, joined across rows.
  const int h = rowHeight_;
  const int rows = int(letteredCells_.size());
  lines_.clear();
  if (rows > 0)
    for (int c = 0; c <= trackColumnCount; c++)
      lines_.push_back(QLine(edges_[c], h, edges_[c], h + rows * h - 1));
  // The widest lettered row decides how many bar-line positions are checked.
  int most = rows > 0 ? *std::max_element(letteredCells_.begin(), letteredCells_.end()) : 0;
  // Line k stands at the right edge of the k-th bar cell, and each run of consecutive rows with at
  // least k letters becomes one line. With counts {3, 1, 3}, k = 1 gives one line over all three
  // rows, while k = 2 and k = 3 each give two lines, on rows 0 and 2.
  for (int k = 1; k <= most; k++) {
    int x = edges_[9] + k * cellWidth_;
    int start = -1;
    // r runs up to rows so that a run reaching the last row is closed and pushed.
    for (int r = 0; r <= rows; r++) {
      bool drawn = r < rows && letteredCells_[size_t(r)] >= k;
      if (drawn && start < 0) start = r;
      if (!drawn && start >= 0) {
        lines_.push_back(QLine(x, h + start * h, x, h + r * h - 1));
        start = -1;
      }
    }
  }
  // Every line is upright and one pixel wide: filled as a rectangle it takes the same pixels,
  // and the raster engine fills a rectangle several times faster than it strokes a line.
  for (const QLine& line : lines_)
    painter.fillRect(QRect(line.x1(), line.y1(), 1, line.y2() - line.y1() + 1), color);
}

void TrackListView::drawMarkedBars(QPainter& painter, const QPalette& palette) {
  const MarkedBars marked = markedBars(doc_);
  if (marked.last < firstVisibleBar_) return;
  const int64_t left = edges_[9], width = viewport()->width();
  const int64_t x0 = left + int64_t{std::max(0, marked.first - firstVisibleBar_)} * cellWidth_;
  const int64_t x1 =
      std::min(width, left + (int64_t{marked.last} + 1 - firstVisibleBar_) * cellWidth_);
  if (x1 <= x0) return;
  const int h = rowHeight_;
  // The band is a quarter of a row, but never less than 2 px.
  const int band = std::max(2, h / 4);
  painter.fillRect(QRect(int(x0), h, int(x1 - x0), viewport()->height() - h), markShade(palette));
  painter.fillRect(QRect(int(x0), h - band, int(x1 - x0), band), markBand(palette));
}

// The scroll bars stand for the document's position, not a pixel offset: the vertical value is the
// current track and the horizontal value is the current bar. The horizontal range reaches the last
// event's bar, or the current bar when that is later.
void TrackListView::updateScrollBars() {
  layOut();
  QScrollBar* vertical = verticalScrollBar();
  vertical->setRange(0, std::max(0, doc_.song.trackCount - 1));
  vertical->setPageStep(std::max(1, doc_.visibleTrackRows));
  vertical->setValue(doc_.currentTrack);
  QScrollBar* horizontal = horizontalScrollBar();
  int32_t bar = currentBar();
  horizontal->setRange(0, std::max(lastEventBar(doc_.song), bar));
  horizontal->setPageStep(std::max(1, doc_.visibleBarCells));
  horizontal->setValue(bar);
}

// Caches the tick-to-bar conversion, which runs several times per paint. The cache is redone when
// the tick changes, and refresh clears it so song edits that move bars under an unchanged tick are
// seen.
int32_t TrackListView::currentBar() {
  if (!barKnown_ || barTick_ != doc_.currentTick) {
    bar_ = int32_t(tickToPosition(doc_.song, doc_.currentTick).bar);
    barTick_ = doc_.currentTick;
    barKnown_ = true;
  }
  return bar_;
}

void TrackListView::refresh() {
  barKnown_ = false;
  updateScrollBars();
  viewport()->update();
}

void TrackListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  updateScrollBars();
}

void TrackListView::scrollContentsBy(int, int) {
  // The scroll bars move the current track and bar; the paint follows them.
}

void TrackListView::verticalAction(int action) {
  QScrollBar* bar = verticalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: previousTrack(doc_); break;
    case QAbstractSlider::SliderSingleStepAdd: nextTrack(doc_); break;
    case QAbstractSlider::SliderPageStepSub: trackPageUp(doc_); break;
    case QAbstractSlider::SliderPageStepAdd: trackPageDown(doc_); break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: trackSliderTo(doc_, bar->sliderPosition() + 1); break;
    default: break;
  }
  refresh();
  // Puts the handle back on the value refresh set, so it shows the position the command reached
  // rather than where it was dragged.
  bar->setSliderPosition(bar->value());
}

void TrackListView::horizontalAction(int action) {
  QScrollBar* bar = horizontalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: trackListPreviousBar(doc_); break;
    case QAbstractSlider::SliderSingleStepAdd: trackListNextBar(doc_); break;
    case QAbstractSlider::SliderPageStepSub: barPageLeft(doc_); break;
    case QAbstractSlider::SliderPageStepAdd: barPageRight(doc_); break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum: barSliderTo(doc_, bar->sliderPosition() + 1); break;
    default: break;
  }
  refresh();
  bar->setSliderPosition(bar->value());
}

bool TrackListView::event(QEvent* event) {
  // Alt+M mutes while the list has the focus, whatever else in the window might claim the key.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Accepting the override keeps any shortcut from taking the key, so Qt delivers it as a
    // KeyPress to keyPressEvent.
    if (key->keyCombination() == altM[0]) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TrackListView::keyPressEvent(QKeyEvent* event) {
  if (event->keyCombination() == altM[0]) {
    trackListCommand(doc_, cmdTrackToggleMute);
    refresh();
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    // Enter on the list edits the current track, the same as the menu's Edit.
    case Qt::Key_Enter: runTrackListMenuCommand(this, doc_, sortChoice_, cmdTrackEdit); break;
    case Qt::Key_Up: previousTrack(doc_); break;
    case Qt::Key_Down: nextTrack(doc_); break;
    case Qt::Key_PageUp: trackPageUp(doc_); break;
    case Qt::Key_PageDown: trackPageDown(doc_); break;
    case Qt::Key_Home: firstTrack(doc_); break;
    case Qt::Key_End: lastTrack(doc_); break;
    case Qt::Key_Left: trackListPreviousBar(doc_); break;
    case Qt::Key_Right: trackListNextBar(doc_); break;
    // Other keys go to the base class and skip the refresh.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  refresh();
}

// Both moves and reports. A click right of the columns goes to the start of the clicked bar. A
// click on a track row makes that track current. The result tells a double-click what it hit. The
// header row over the columns, and space below the last track, change nothing.
TrackListView::Hit TrackListView::hitTest(const QPoint& point) {
  layOut();
  if (point.x() > edges_[9]) {
    goToBarStart(doc_, firstVisibleBar_ + (point.x() - edges_[9]) / cellWidth_);
    refresh();
    return Hit::Bars;
  }
  if (point.y() < rowHeight_) return Hit::Nothing;
  // Rows count from the first visible track, one row below the header.
  int64_t track = int64_t(firstVisibleTrack_) + (point.y() - rowHeight_) / rowHeight_;
  if (track >= doc_.song.trackCount) return Hit::Nothing;
  doc_.currentTrack = int32_t(track);
  refresh();
  if (point.x() < edges_[ColumnPlayMark]) return Hit::Number;
  if (point.x() >= edges_[ColumnName]) return Hit::Values;
  return Hit::PlayMark;
}

// -1 for any point over the columns. A point on the bars area's left edge counts as the columns,
// as in hitTest.
int32_t TrackListView::barAt(int x) const {
  if (x <= edges_[9]) return -1;
  return firstVisibleBar_ + (x - edges_[9]) / cellWidth_;
}

void TrackListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint point = event->position().toPoint();
  hitTest(point);
  // Only a press in the header row starts a ruler drag; elsewhere -1 means there is no drag.
  rulerDragBar_ = point.y() < rowHeight_ ? barAt(point.x()) : -1;
  rulerDragged_ = false;
}

void TrackListView::mouseMoveEvent(QMouseEvent* event) {
  if (rulerDragBar_ < 0 || !(event->buttons() & Qt::LeftButton)) return;
  // Dragging left of the bars area, where barAt gives -1, clamps to the first visible bar.
  const int32_t bar = std::max(firstVisibleBar_, barAt(event->position().toPoint().x()));
  // A press that stays on its bar only moves the position, as a click does.
  if (bar == rulerDragBar_ && !rulerDragged_) return;
  rulerDragged_ = true;
  // Marks run from the pressed bar to the bar under the pointer, in either direction.
  markBars(doc_, rulerDragBar_, bar);
  viewport()->update();
}

void TrackListView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) rulerDragBar_ = -1;
}

void TrackListView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Ctrl+wheel moves the current track or bar as the plain wheel used to.
    QWheelEvent plain = withoutControl(*event);
    QAbstractScrollArea::wheelEvent(&plain);
    return;
  }
  // A notch (120) scrolls one track or bar; Shift turns a vertical wheel sideways.
  constexpr int anglePerStep = 120;
  QPoint angle = event->angleDelta();
  if (event->modifiers() & Qt::ShiftModifier) angle = QPoint(angle.y(), angle.x());
  // wheelRest_ keeps the remainder between events, so a wheel sending 40 per event scrolls one
  // step every third event.
  wheelRest_ += angle;
  const int tracks = wheelRest_.y() / anglePerStep, bars = wheelRest_.x() / anglePerStep;
  wheelRest_ -= QPoint(bars * anglePerStep, tracks * anglePerStep);
  event->accept();
  if (tracks == 0 && bars == 0) return;
  layOut();
  // The first visible track stops at the one that puts the last track on the page's last row. The
  // first visible bar stops at the later of the last event's bar and the current bar.
  const int32_t lastTrack = std::max(0, doc_.song.trackCount - 1 - doc_.visibleTrackRows);
  firstVisibleTrack_ = std::clamp(firstVisibleTrack_ - tracks, 0, lastTrack);
  const int32_t lastBar = std::max(lastEventBar(doc_.song), currentBar());
  firstVisibleBar_ = std::clamp(firstVisibleBar_ - bars, 0, lastBar);
  // Records the position the scroll was made at; layOut keeps this view until that position
  // changes.
  scrolledAway_ = true;
  scrolledTick_ = doc_.currentTick;
  scrolledTrack_ = doc_.currentTrack;
  viewport()->update();
}

// Returns null for points over the columns, where no bar can be marked.
std::unique_ptr<QMenu> TrackListView::markMenuAt(const QPoint& point) {
  layOut();
  const int32_t bar = barAt(point.x());
  if (bar < 0) return nullptr;
  auto menu = std::make_unique<QMenu>(this);
  connect(menu->addAction(tr("Mark &from here")), &QAction::triggered, this,
          [this, bar] { markFromBar(doc_, bar); });
  connect(menu->addAction(tr("Mark &thru here")), &QAction::triggered, this,
          [this, bar] { markThruBar(doc_, bar); });
  return menu;
}

void TrackListView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu is deleted once exec returns and the unique_ptr goes out of scope.
  if (std::unique_ptr<QMenu> menu = markMenuAt(event->pos())) menu->exec(event->globalPos());
}

void TrackListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // hitTest first makes the clicked track current, so each command acts on that track.
  switch (hitTest(event->position().toPoint())) {
    case Hit::Number: trackListCommand(doc_, cmdTrackToggleSelect); break;
    case Hit::PlayMark: trackListCommand(doc_, cmdTrackToggleMute); break;
    case Hit::Values: runTrackListMenuCommand(this, doc_, sortChoice_, cmdTrackEdit); break;
    default: return;
  }
  refresh();
}

// The window's layout holds the menu bar and the view. Focus given to the window passes to the
// view.
TrackListWindow::TrackListWindow(Document& doc, QWidget* parent)
    : QWidget(parent), doc_(doc) {
  setWindowTitle(QString::fromLatin1(trackListTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  view_ = new TrackListView(doc_, this);
  layout->addWidget(view_);
  setFocusProxy(view_);

  QMenu* menu = nullptr;
  // Registers each action under its command id, so updateMenu can find it and enable or disable
  // it.
  auto add = [&](const QString& text, int command, QList<QKeySequence> keys = {}) {
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    // The event list binds Ins, Del and Enter too: each list's keys work while it has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action is added to the window, so its shortcut works whenever the window or a child has
    // focus.
    addAction(action);
    actions_.insert(command, action);
    connect(action, &QAction::triggered, this, [this, command] {
      runTrackListMenuCommand(this, doc_, sortChoice_, command);
      refresh();
    });
  };
  menu = menuBar_->addMenu(tr("&Track"));
  add(tr("&Insert"), cmdTrackInsert, {QKeySequence(Qt::Key_Insert)});
  add(tr("&Edit"), cmdTrackEdit, {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)});
  add(tr("&Delete"), cmdTrackDelete, {QKeySequence(Qt::Key_Delete)});
  menu->addSeparator();
  add(tr("&Clone"), cmdTrackClone);
  add(tr("&Split by channel"), cmdTrackSplit);
  add(tr("&Merge"), cmdTrackMerge);
  menu->addSeparator();
  add(tr("S&ort"), cmdTrackSort);
  menu = menuBar_->addMenu(tr("Se&lect"));
  // Space plays and stops in every window, so Toggle has no key of its own.
  add(tr("&Toggle"), cmdTrackToggleSelect);
  add(tr("&Select all"), cmdTrackSelectAll, {QKeySequence(Qt::CTRL | Qt::Key_Slash)});
  add(tr("&Deselect all"), cmdTrackDeselectAll, {QKeySequence(Qt::CTRL | Qt::Key_Backslash)});
  menu->addSeparator();
  add(tr("&Find clones"), cmdTrackFindClones);
  menu = menuBar_->addMenu(tr("M&ute"));
  add(tr("&Toggle"), cmdTrackToggleMute, {altM});
  add(tr("&Solo"), cmdTrackSolo, {QKeySequence(Qt::Key_Slash)});
  add(tr("&Unsolo"), cmdTrackUnsolo, {QKeySequence(Qt::Key_Backslash)});
  updateMenu();
}

// Counts the rows below the header, rounded up: ceil((height - h) / h). 100 px with 20 px rows
// gives 99 / 20 = 4 rows.
QList<QStringList> TrackListWindow::visibleRowTexts() const {
  QList<QStringList> rows;
  int h = QFontMetrics(view_->viewport()->font()).height();
  if (h <= 0) return rows;
  int shown = (view_->viewport()->height() - h + h - 1) / h;
  for (int32_t track = view_->firstVisibleTrack(); track < doc_.song.trackCount && shown-- > 0;
       track++)
    rows << TrackListView::cellTexts(doc_, track);
  return rows;
}

// The view is refreshed first, and then the menu states are refreshed from the document.
void TrackListWindow::refresh() {
  view_->refresh();
  updateMenu();
}

// Commands without an action in this window are skipped, through value's nullptr default.
void TrackListWindow::updateMenu() {
  for (const TrackMenuState& state : trackMenuStates(doc_))
    if (QAction* action = actions_.value(state.commandId, nullptr))
      action->setEnabled(state.enabled);
}

}  // namespace duzidu
