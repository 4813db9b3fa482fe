// The Notes window: the notes of the selected tracks (all when none is) as bars over time beside
// the event list, its menu (zoom, grid, colours, lane) and a line for what an edit refused.
#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QMenu;
class QMenuBar;

namespace duzidu {

struct Document;
class NotesLane;
class NotesSource;
class NotesView;

inline constexpr const char* notesTitle = "Notes";

class NotesWindow : public QWidget {
  Q_OBJECT
 public:
  explicit NotesWindow(Document& doc, QWidget* parent = nullptr);
  ~NotesWindow() override;

  NotesView* view() const { return view_; }
  NotesLane* lane() const { return lane_; }
  QMenuBar* menuBar() const { return menuBar_; }
  QLabel* statusLine() const { return status_; }

 public slots:
  // The song or the track selection changed.
  void songChanged();
  // The current position moved.
  void follow();
  // The track selection may have changed.
  void refresh();

 private:
  void buildMenus();
  void fillLaneMenu(QMenu* menu);

  std::unique_ptr<NotesSource> source_;
  QMenuBar* menuBar_;
  NotesView* view_;
  NotesLane* lane_;
  QLabel* status_;
};

}  // namespace duzidu
