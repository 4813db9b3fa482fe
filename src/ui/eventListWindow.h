// The Event List: one painted row per listed event, the current event highlighted, its own menu
// (Insert, Edit, Delete) and keys. Only the visible rows are formatted, straight from the song's
// event index, so a list of millions of events costs no more to paint than a short one.
#pragma once

#include <QAbstractScrollArea>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <memory>
#include "document/document.h"

class QAction;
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

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Document& doc_;
  void scrollAction(int action);
  // Rows per page and the row height for the painted area's present size.
  void measure();

  int rowHeight_ = 1;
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
