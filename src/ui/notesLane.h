// The lane below the notes: velocities as stems, which can be dragged, or one controller or the
// pitch bend of the shown tracks as a step line.
#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

namespace duzidu {

class NotesSource;
class NotesView;

// What the lane shows: the velocities, a controller number (0-127), or the pitch bend.
inline constexpr int laneVelocity = -1;
inline constexpr int lanePitchBend = -2;

class NotesLane : public QWidget {
  Q_OBJECT
 public:
  NotesLane(const NotesSource& source, NotesView* view, QWidget* parent = nullptr);

  void setShown(int shown);
  int shown() const { return shown_; }
  // The controller numbers of the shown tracks' events in the view's time window, ascending.
  std::vector<int> controllersInView() const;
  // The y of a value (velocity or controller 0-127, pitch bend 0-16383).
  int yAt(int value) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void paintVelocities(QPainter& painter);
  void paintSteps(QPainter& painter);
  int valueAt(int y) const;
  int largestValue() const { return shown_ == lanePitchBend ? 16383 : 127; }

  const NotesSource& source_;
  NotesView* view_;
  int shown_ = laneVelocity;
  // The stem being dragged: its note's Note On, and where the drag is.
  int64_t draggedOn_ = -1;
  int dragY_ = 0;
};

}  // namespace duzidu
