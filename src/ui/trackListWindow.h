// The Track/Bars List: one painted row per track with its summary values, then the bars area,
// one narrow cell per bar, whose highlighted column is the bar of the current position. Its own
// menu carries the track commands; keys and clicks choose the current track and bar.
#pragma once

#include <QAbstractScrollArea>
#include <QMap>
#include <QStringList>
#include <QWidget>
#include <QLine>
#include <cstdint>
#include <memory>
#include <vector>
#include "document/document.h"
#include "tracks/trackOperations.h"

class QAction;
class QMenu;
class QMenuBar;
class QPainter;

namespace duzidu {

class TextRun;

class TrackListView : public QAbstractScrollArea {
 public:
  explicit TrackListView(Document& doc, QWidget* parent = nullptr);
  ~TrackListView() override;

  // The nine column texts of a track's row as the paint draws them.
  static QStringList cellTexts(Document& doc, int track);
  static QStringList headerTexts();
  // The letters of the track's visible bar cells from the first visible bar; a blank for a
  // cell after the track's last bar.
  QString barLetters(int track) const;

  enum class Hit { Nothing, Number, PlayMark, Values, Bars };
  // A click at the point: the bars area moves the position to that bar, a track row makes that
  // track current.
  Hit hitTest(const QPoint& point);

  void updateScrollBars();
  // Scroll bars and paint after a change.
  void refresh();
  int32_t firstVisibleTrack() const { return firstVisibleTrack_; }
  int32_t firstVisibleBar() const { return firstVisibleBar_; }
  // The bar under an x of the painted area's bars area; -1 left of it.
  int32_t barAt(int x) const;
  // The right-click menu of a point of the bars area: Mark from and thru its bar; null elsewhere.
  std::unique_ptr<QMenu> markMenuAt(const QPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Document& doc_;
  SortChoice sortChoice_;  // Sort's last confirmed choice
  // Layout values for the present size, and the first track and bar kept in view.
  void layOut();
  void verticalAction(int action);
  void horizontalAction(int action);
  // The bar of the current position. Finding it walks the song back to its last time signature,
  // so it is worked out again only after a refresh (which every change of the song brings) or
  // when the position has moved.
  int32_t currentBar();
  // The cells' vertical lines, after the paint has counted each track row's lettered bar cells.
  void drawLines(QPainter& painter, const QColor& color);
  // The marked bars' tint over the bars area, and their band on the ruler.
  void drawMarkedBars(QPainter& painter, const QPalette& palette);

  int charWidth_ = 1;
  int rowHeight_ = 1;
  int edges_[10] = {};  // column boundaries; edges_[9] is where the bars area starts
  int cellWidth_ = 2;
  int32_t firstVisibleTrack_ = 0;
  int32_t firstVisibleBar_ = 0;
  bool barKnown_ = false;
  uint32_t barTick_ = 0;
  int32_t bar_ = 0;
  std::unique_ptr<TextRun> run_;    // the glyphs of the paint's texts, kept for the font
  std::vector<int> letteredCells_;  // per painted track row: bar cells with a letter
  std::vector<QLine> lines_;
  // The wheel scrolled the rows or bars away from the current track and bar; a move of either
  // brings them back into view.
  bool scrolledAway_ = false;
  uint32_t scrolledTick_ = 0;
  int32_t scrolledTrack_ = 0;
  QPoint wheelRest_;
  // A drag on the bar ruler marks whole bars from the bar it started on.
  int32_t rulerDragBar_ = -1;
  bool rulerDragged_ = false;
};

class TrackListWindow : public QWidget {
  Q_OBJECT

 public:
  explicit TrackListWindow(Document& doc, QWidget* parent = nullptr);

  TrackListView* listArea() const { return view_; }
  QMenuBar* menuBar() const { return menuBar_; }
  // The menu item of a track command id; null for other ids.
  QAction* commandAction(int commandId) const { return actions_.value(commandId, nullptr); }

  // The cell texts of the tracks the paint shows now, from the first visible track down.
  QList<QStringList> visibleRowTexts() const;

 public slots:
  // The track list changed in any way: the song, the current track or position, flags.
  void refresh();
  // The song's busy flag or the track count changed.
  void updateMenu();

 private:
  Document& doc_;
  SortChoice sortChoice_;  // Sort's last confirmed choice
  TrackListView* view_;
  QMenuBar* menuBar_;
  QMap<int, QAction*> actions_;
};

}  // namespace duzidu
