// The Event List: one painted row per listed event, the current event highlighted, its own menu
// (Insert, Edit, Delete) and keys. Only the visible rows are formatted, straight from the song's
// event index, so a list of millions of events costs no more to paint than a short one.
#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include "document/document.h"

class QAction;
class QMenu;
class QLabel;
class QMenuBar;

namespace duzidu {

struct Event;
class TextRun;

// The painted area: header row and event rows, with the vertical scroll bar.
class EventListView : public QAbstractScrollArea {
 public:
  explicit EventListView(Document& doc, QWidget* parent = nullptr);
  ~EventListView() override;

  // The texts of a row's five cells (Time, Trk, Ch, Event, Parameters) as the paint draws them.
  static QStringList cellTexts(const Song& song, const Event& event);
  static QStringList headerTexts();
  // The row under a point of the painted area; -1 on the header or below the last row.
  int64_t rowAt(int y) const;
  void updateScrollBar();
  // The right-click menu of a point of the painted area: Mark from and thru the event of its
  // row; null off the rows.
  std::unique_ptr<QMenu> markMenuAt(const QPoint& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Document& doc_;
  void scrollAction(int action);
  // Rows per page and the row height for the painted area's present size.
  void measure();
  // With Shift, a move of the current event extends the mark from where the extending began.
  void startExtending(bool shift);
  void finishExtending(bool shift);

  int rowHeight_ = 1;
  // The wheel scrolled the rows away from the current event; the next move of the current
  // event brings it back into view.
  bool scrolledAway_ = false;
  uint32_t scrolledFrom_ = 0;  // the current event when the wheel scrolled
  int wheelRest_ = 0;          // wheel angle not yet scrolled
  std::optional<uint32_t> markAnchor_;  // the tick a Shift move extends the mark from
  std::unique_ptr<TextRun> run_;  // the glyphs of the paint's texts, kept for the font
};

class EventListWindow : public QWidget {
  Q_OBJECT

 public:
  explicit EventListWindow(Document& doc, QWidget* parent = nullptr);

  EventListView* listArea() const { return view_; }
  QMenuBar* menuBar() const { return menuBar_; }
  QAction* insertAction() const { return insertAction_; }
  QAction* editAction() const { return editAction_; }
  QAction* deleteAction() const { return deleteAction_; }
  QAction* filterAction() const { return filterAction_; }

  // A line beside the menu: how the last search went.
  void showStatus(const QString& text);
  QString statusText() const;

  // The cell texts of the rows the paint shows now, from the top row down (for tests).
  QList<QStringList> visibleRowTexts() const;

 public slots:
  // The song, the track selection or the filter changed.
  void songChanged();
  // The current position moved.
  void follow();
  // The marked range changed: the shading follows.
  void marksChanged();
  // The song's busy flag or the row count changed.
  void updateMenu();

 private:
  Document& doc_;
  EventListView* view_;
  QMenuBar* menuBar_;
  QAction* insertAction_;
  QAction* editAction_;
  QAction* deleteAction_;
  QAction* filterAction_;
  QLabel* status_;
};

}  // namespace duzidu
