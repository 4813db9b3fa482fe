/*
 * Shows the document's events as a self-painted list. EventListView paints a header row and then
 * one row per event from doc.topRow. Its scroll bar never scrolls pixels: every action moves the
 * current row through the core's event-list functions, and each paint scrolls back to the current
 * row unless the wheel has scrolled away from it. Shift with a move key or click extends the mark
 * by tick from an anchor event. EventListWindow wraps the view with an Event menu, a status label
 * in the menu bar's corner, and hooks that resync the current row and scroll bar and repaint.
 */
#include "ui/eventListWindow.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstdio>

#include "app/eventListCommands.h"
#include "app/eventListScroll.h"
#include "app/eventListFilter.h"
#include "document/document.h"
#include "document/markRange.h"
#include "events/displayText.h"
#include "events/eventText.h"
#include "model/positionText.h"
#include "model/timing.h"
#include "ui/eventEditing.h"
#include "ui/eventFilterDialog.h"
#include "ui/listCell.h"
#include "ui/markShade.h"
#include "ui/tempoKeepQuestion.h"
#include "ui/textRun.h"

namespace duzidu {

namespace {

// Column widths in average character widths: the lengths of the header texts.
constexpr int columnChars[4] = {27, 5, 4, 19};
// Each header is exactly as wide as its columnChars entry (27, 5, 4, 19); the last header only
// fills the rest of the width.
const char* const headers[5] = {"           Time            ", " Trk ", " Ch ",
                                "       Event       ", "     Parameters                    "};

}  // namespace

EventListView::EventListView(Document& doc, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(doc) {
  setFont(listFont());
  viewport()->setFont(listFont());
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Only the vertical bar exists, since the columns always fill the width.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
          [this](int action) { scrollAction(action); });
  // Measuring here sets doc.pageRows before the first paint or page key.
  measure();
}

EventListView::~EventListView() = default;

QStringList EventListView::headerTexts() {
  QStringList texts;
  for (const char* header : headers) texts << QString::fromLatin1(header);
  return texts;
}

namespace {

// A row's five cell texts: the first four plain ASCII, the parameters UTF-8 (a text event's bytes
// decoded in the song's encoding).
struct RowText {
  // This buffer holds the two spaces of " %s %s" plus the position and time texts.
  char time[2 + positionTextSize + timeTextSize];
  char track[16];
  char channel[8];
  char name[eventNameSize];
  char params[eventParamsSize];
  std::string shownParams;
  // The cells point into this object's own buffers; formatRow later repoints the parameters cell
  // at shownParams.
  const char* cells[5] = {time, track, channel, name, params};
};

// A lyric's line break: the return symbol where the list's font has it (the font is the
// system's fixed-pitch one, asked once).
std::string_view listBreakMark() {
  // The font test is static, so it runs once for the whole program.
  static const bool hasMark = QFontMetrics(listFont()).inFont(QChar(0x23CE));
  return hasMark ? std::string_view(lineBreakMark) : std::string_view("/");
}

void formatRow(const Song& song, const Event& event, RowText& row) {
  char position[positionTextSize], time[timeTextSize];
  std::snprintf(row.time, sizeof row.time, " %s %s",
                formatPosition(tickToPosition(song, event.tick), position),
                formatTime(event.timeMs, time));
  std::snprintf(row.track, sizeof row.track, " %d", event.track);
  // A status below 0xF0 carries its channel in the low nibble, shown from 1, e.g. 0x93 shows 4;
  // any other status leaves the channel blank.
  if (event.status < 0xF0)
    std::snprintf(row.channel, sizeof row.channel, " %u", unsigned(event.status & 0x0F) + 1);
  else
    std::snprintf(row.channel, sizeof row.channel, " ");
  eventText(event, row.name, row.params);
  row.shownParams =
      shownParams(event, row.params, song.encoding.name, listBreakMark());
  // The glyph-run path reads cells[4], so it must point at the decoded text rather than the raw
  // parameter bytes.
  row.cells[4] = row.shownParams.c_str();
}

QString cellString(const RowText& row, int column) {
  // The parameters are UTF-8, while the other cells are plain ASCII read as Latin-1.
  return column == 4 ? QString::fromStdString(row.shownParams)
                     : QString::fromLatin1(row.cells[column]);
}

}  // namespace

QStringList EventListView::cellTexts(const Song& song, const Event& event) {
  RowText row;
  formatRow(song, event, row);
  QStringList texts;
  for (int c = 0; c < 5; c++) texts << cellString(row, c);
  return texts;
}

void EventListView::measure() {
  QFontMetrics metrics(viewport()->font());
  // A zero font height is replaced by 1, so no division by zero can happen here or in rowAt.
  rowHeight_ = metrics.height() > 0 ? metrics.height() : 1;
  int rows = viewport()->height() / rowHeight_;
  // Two rows are held back from the page, and at least 1 remains, e.g. 20 rows that fit give 18,
  // and 2 rows give 1.
  doc_.pageRows = rows >= 3 ? rows - 2 : 1;
}

int64_t EventListView::rowAt(int y) const {
  // A y inside the header row gives -1. E.g. with a row height of 16 and topRow 10, y 40 gives 10
  // + 24 / 16 = 11, and a row at or past the row count gives -1.
  if (y < rowHeight_) return -1;
  uint64_t row = uint64_t(doc_.topRow) + uint64_t(y - rowHeight_) / uint64_t(rowHeight_);
  return row < eventRowCount(doc_) ? int64_t(row) : -1;
}

void EventListView::updateScrollBar() {
  ScrollBarState state = eventScrollBar(doc_);
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, state.maximum);
  bar->setPageStep(state.pageStep);
  bar->setSingleStep(1);
  bar->setValue(state.value);
}

void EventListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  measure();
  updateScrollBar();
}

// Left empty so the base class never shifts the viewport's pixels.
void EventListView::scrollContentsBy(int, int) {
  // The scroll bar moves the current row; the paint follows it.
}

void EventListView::scrollAction(int action) {
  QScrollBar* bar = verticalScrollBar();
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: eventRowUp(doc_); break;
    case QAbstractSlider::SliderSingleStepAdd: eventRowDown(doc_); break;
    case QAbstractSlider::SliderPageStepSub: eventPageUp(doc_); break;
    case QAbstractSlider::SliderPageStepAdd: eventPageDown(doc_); break;
    case QAbstractSlider::SliderMove:
    case QAbstractSlider::SliderToMinimum:
    // Drags and jumps to either end go to the slider's row position.
    case QAbstractSlider::SliderToMaximum: eventSliderTo(doc_, bar->sliderPosition()); break;
    default: break;
  }
  // The slider shows the row the move reached, not where the action would have put it.
  bar->setSliderPosition(eventScrollBar(doc_).value);
  viewport()->update();
}

void EventListView::paintEvent(QPaintEvent*) {
  uint32_t count = eventRowCount(doc_);
  // Measured on every paint, because the viewport's height or font may have changed since the last
  // one.
  measure();
  // A wheel scroll leaves the current row off screen. That lasts only until the current event
  // changes, and after it each paint brings the current row back into view.
  if (scrolledAway_ && scrolledFrom_ != doc_.currentEvent) scrolledAway_ = false;
  if (!scrolledAway_) scrollToCurrentRow(doc_);

  QPainter painter(viewport());
  const QPalette& p = palette();
  const CellColors normal{p.color(QPalette::Text), p.color(QPalette::Base)};
  const CellColors highlight{p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)};
  const QColor marked = markShade(p);
  const QColor line = p.color(QPalette::Text);
  const QFont& font = viewport()->font();
  // The glyph run is rebuilt only when the font has changed.
  if (!run_ || run_->font() != font) run_ = std::make_unique<TextRun>(font);
  const QFontMetrics metrics(font);
  const int w = columnWidth(font);
  const int h = rowHeight_;
  const int width = viewport()->width();
  int edges[6] = {0, 0, 0, 0, 0, width};
  // With an average character width of 8, the edges are 0, 216, 256, 288, 440 and then the full
  // width.
  for (int c = 0; c < 4; c++) edges[c + 1] = edges[c] + columnChars[c] * w;

  QFont underlined = font;
  underlined.setUnderline(true);
  painter.setFont(underlined);
  for (int c = 0; c < 5; c++)
    drawCell(painter, QRect(edges[c], 0, edges[c + 1] - edges[c], h),
             QString::fromLatin1(headers[c]), normal, line);
  painter.setFont(font);

  // Each row's background in one fill; its texts join the glyph runs, drawn after all rows, and
  // the column lines run down all event rows at once.
  RowText text;
  // Rows past the last event are filled with background only, and eventRowsEnd stops the column
  // lines at the last event row.
  int eventRowsEnd = h;
  uint64_t row = doc_.topRow;
  for (int y = h; y < viewport()->height(); y += h, row++) {
    const bool current = row == doc_.currentRow;
    const CellColors& colors = current ? highlight : normal;
    Event* event = row < count ? eventAtRow(doc_, uint32_t(row)) : nullptr;
    // The marked range by the events' ticks, whatever rows a filter lists.
    const bool inMark = !current && event && isMarkedTick(doc_, event->tick);
    painter.fillRect(QRect(0, y, width, h), inMark ? marked : colors.background);
    if (!event) continue;
    eventRowsEnd = y + h;
    formatRow(doc_.song, *event, text);
    for (int c = 0; c < 5; c++) {
      // A cell the run does not take is drawn on its own at once, in the row's text colour.
      if (!run_->add(current, text.cells[c], edges[c] + textInset, y + metrics.ascent(),
                     edges[c + 1]))
        drawCellText(painter, QRect(edges[c], y, edges[c + 1] - edges[c], h), cellString(text, c),
                     colors.text);
    }
  }
  painter.setPen(line);
  for (int c = 0; c < 5; c++) painter.drawLine(edges[c], h, edges[c], eventRowsEnd - 1);
  // Run 0 holds the plain rows and run 1 the current row, picked by the `current` flag passed to
  // add.
  run_->draw(painter, 0, normal.text);
  run_->draw(painter, 1, highlight.text);
}

void EventListView::startExtending(bool shift) {
  // A plain move drops the anchor. A shifted move keeps an existing anchor, or takes the current
  // event's tick before the row moves.
  if (!shift) {
    markAnchor_.reset();
  } else if (!markAnchor_) {
    const Event* current = eventAtRow(doc_, doc_.currentRow);
    if (current) markAnchor_ = current->tick;
  }
}

void EventListView::finishExtending(bool shift) {
  const Event* current = eventAtRow(doc_, doc_.currentRow);
  // The mark runs from the anchor's tick to the tick of the event reached.
  if (shift && markAnchor_ && current) markTickSpan(doc_, *markAnchor_, current->tick);
}

void EventListView::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const int key = event->key();
  const bool move = key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_End ||
                    key == Qt::Key_Home || key == Qt::Key_Up || key == Qt::Key_Down;
  if (move) startExtending(shift);
  switch (key) {
    case Qt::Key_Return:
    // Enter is not a move, so it leaves the anchor untouched.
    case Qt::Key_Enter: editCurrentEvent(this, doc_); break;
    case Qt::Key_PageUp: eventPageUp(doc_); break;
    case Qt::Key_PageDown: eventPageDown(doc_); break;
    case Qt::Key_End: eventLast(doc_); break;
    case Qt::Key_Home: eventFirst(doc_); break;
    case Qt::Key_Up: eventRowUp(doc_); break;
    case Qt::Key_Down: eventRowDown(doc_); break;
    // Other keys return before the repaint, so they leave the scroll bar as it is.
    default: QAbstractScrollArea::keyPressEvent(event); return;
  }
  if (move) finishExtending(shift);
  // Any handled key brings the current row back into view at the next paint.
  scrolledAway_ = false;
  updateScrollBar();
  viewport()->update();
}

void EventListView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  int64_t row = rowAt(event->position().toPoint().y());
  if (row < 0) return;
  startExtending(shift);
  // The mark is extended and the view refreshed only when the row really was selected.
  if (eventSelectRow(doc_, uint32_t(row))) {
    finishExtending(shift);
    updateScrollBar();
    viewport()->update();
  }
}

void EventListView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() & Qt::ControlModifier) {
    // Ctrl+wheel moves the current event as the plain wheel used to.
    QWheelEvent plain = withoutControl(*event);
    QAbstractScrollArea::wheelEvent(&plain);
    return;
  }
  // Three rows per notch of the wheel (120), the rest kept for a fine-grained wheel.
  constexpr int anglePerRow = 40;
  // With 40 per row, one notch of 120 moves 3 rows. A delta of 50 moves 1 row and keeps 10, and
  // the next 50 makes 60, which moves 1 more and keeps 20. Division truncates toward zero, so a
  // negative rest is kept in the same way.
  wheelRest_ += event->angleDelta().y();
  const int rows = wheelRest_ / anglePerRow;
  wheelRest_ -= rows * anglePerRow;
  event->accept();
  if (rows == 0) return;
  // A forward turn gives positive rows, and the negation moves the list toward the top.
  scrollEventRows(doc_, -rows);
  // The current event is recorded so that paint keeps this scroll position until the current event
  // changes.
  scrolledAway_ = true;
  scrolledFrom_ = doc_.currentEvent;
  viewport()->update();
}

std::unique_ptr<QMenu> EventListView::markMenuAt(const QPoint& point) {
  int64_t row = rowAt(point.y());
  const Event* event = row >= 0 ? eventAtRow(doc_, uint32_t(row)) : nullptr;
  if (!event) return nullptr;
  // The tick is captured by value, so each action marks at that event's tick even if the rows
  // change before it is chosen.
  const uint32_t tick = event->tick;
  auto menu = std::make_unique<QMenu>(this);
  connect(menu->addAction(tr("Mark &from here")), &QAction::triggered, this,
          [this, tick] { markFromTick(doc_, tick); });
  connect(menu->addAction(tr("Mark &thru here")), &QAction::triggered, this,
          [this, tick] { markThruTick(doc_, tick); });
  return menu;
}

void EventListView::contextMenuEvent(QContextMenuEvent* event) {
  // With no event under the pointer there is no menu.
  if (std::unique_ptr<QMenu> menu = markMenuAt(event->pos())) menu->exec(event->globalPos());
}

void EventListView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  int64_t row = rowAt(event->position().toPoint().y());
  if (row >= 0 && eventSelectRow(doc_, uint32_t(row))) editCurrentEvent(this, doc_);
  // The refresh runs even when no row was hit, since the edit may have changed the song.
  updateScrollBar();
  viewport()->update();
}

EventListWindow::EventListWindow(Document& doc, QWidget* parent)
    : QWidget(parent), doc_(doc) {
  setWindowTitle(QString::fromLatin1(eventListTitle));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  layout->setMenuBar(menuBar_);
  view_ = new EventListView(doc_, this);
  layout->addWidget(view_);
  setFocusProxy(view_);

  QMenu* menu = menuBar_->addMenu(tr("E&vent"));
  auto addCommand = [&](const QString& text, QList<QKeySequence> keys, int command) {
    QAction* action = menu->addAction(text);
    action->setShortcuts(keys);
    // Both lists bind Ins, Del and Enter: each only while it has the focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, command] {
      TempoKeep keep = TempoKeep::BarAndBeat;
      if (command == cmdEventEdit)
        editCurrentEvent(this, doc_);
      else if (!tempoQuestionTick(doc_, command) || askTempoKeep(this, &keep))
        eventListCommand(doc_, command, keep);
      view_->updateScrollBar();
      view_->viewport()->update();
    });
    return action;
  };
  insertAction_ = addCommand(tr("&Insert"), {QKeySequence(Qt::Key_Insert)}, cmdEventInsert);
  editAction_ = addCommand(
      tr("&Edit"), {QKeySequence(Qt::Key_Enter), QKeySequence(Qt::Key_Return)}, cmdEventEdit);
  deleteAction_ = addCommand(tr("&Delete"), {QKeySequence(Qt::Key_Delete)}, cmdEventDelete);
  menu->addSeparator();
  filterAction_ = menu->addAction(tr("&Filter..."));
  filterAction_->setData(cmdEventFilter);
  connect(filterAction_, &QAction::triggered, this, [this] { runEventFilterDialog(this, doc_); });
  QAction* showAll = menu->addAction(tr("Show &all"));
  showAll->setData(cmdEventShowAll);
  connect(showAll, &QAction::triggered, this, [this] { clearEventFilter(doc_); });
  status_ = new QLabel(menuBar_);
  status_->setObjectName("status");
  menuBar_->setCornerWidget(status_, Qt::TopRightCorner);
  updateMenu();
}

void EventListWindow::showStatus(const QString& text) {
  status_->setText(text);
  // adjustSize lets the label take the width of its new text.
  status_->adjustSize();
  // The menu bar places its corner again only when it is set.
  menuBar_->setCornerWidget(status_, Qt::TopRightCorner);
}

QString EventListWindow::statusText() const { return status_->text(); }

QList<QStringList> EventListWindow::visibleRowTexts() const {
  QList<QStringList> rows;
  uint32_t count = eventRowCount(doc_);
  int h = QFontMetrics(view_->viewport()->font()).height();
  if (h <= 0) return rows;
  // The count is the rows below the header, rounded up to include a partly shown last row, e.g. a
  // height of 100 with rows of 16 gives (84 + 15) / 16 = 6.
  int shown = (view_->viewport()->height() - h + h - 1) / h;
  // The same top row is used as at paint, so the texts match what is drawn.
  scrollToCurrentRow(doc_);
  for (uint64_t row = doc_.topRow; row < count && shown-- > 0; row++)
    if (Event* event = eventAtRow(doc_, uint32_t(row)))
      rows << EventListView::cellTexts(doc_.song, *event);
  return rows;
}

void EventListWindow::songChanged() {
  // The frame's title says whether a filter is on.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
    frame->setWindowTitle(QString::fromStdString(eventListTitleText(doc_)));
  // After a song change the rows are marked stale, so the row count and events are read again.
  markEventRowsStale(doc_);
  // The old row number may hold another event now: the highlight goes to the current event.
  syncCurrentRow(doc_);
  view_->updateScrollBar();
  view_->viewport()->update();
  updateMenu();
}

void EventListWindow::follow() {
  status_->clear();
  syncCurrentRow(doc_);
  view_->updateScrollBar();
  view_->viewport()->update();
}

// A mark change alters only the shading, so a repaint is enough.
void EventListWindow::marksChanged() { view_->viewport()->update(); }

void EventListWindow::updateMenu() {
  insertAction_->setEnabled(eventInsertEnabled(doc_));
  editAction_->setEnabled(eventEditEnabled(doc_));
  // Delete is enabled under the same condition as Edit.
  deleteAction_->setEnabled(eventEditEnabled(doc_));
}

}  // namespace duzidu
