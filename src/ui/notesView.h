// The Notes window's painted area: a piano keyboard on the left, a bar ruler on top and the notes
// of the shown tracks as bars over time, painted from the note index (only what is visible, at
// most one bar per pixel column and pitch), edited with the mouse and the keys.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QPoint>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "tracks/noteEdits.h"
#include "tracks/noteIndex.h"

namespace duzidu {

class NotesSource;

// The snapping grid of the moves and of drawn notes.
enum class NotesGrid { Bar, Beat, Eighth, Sixteenth, ThirtySecond, Triplet, Off };

class NotesView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  NotesView(const NotesSource& source, QWidget* parent = nullptr);

  // The song changed (rebuilds the index on the next paint); the position moved.
  void songChanged();
  void follow();

  // Zoom: time by a factor around a point of the view (its middle when x < 0), pitch rows by a
  // factor, and the whole song in the width.
  void zoomTime(double factor, int x = -1);
  void zoomPitch(double factor);
  void fitSong();

  void setGrid(NotesGrid grid) { grid_ = grid; }
  NotesGrid grid() const { return grid_; }
  void setColourByChannel(bool byChannel);
  bool colourByChannel() const { return byChannel_; }

  // The mapping of the note area, in the viewport's pixels.
  int keyboardWidth() const { return keyboardWidth_; }
  int rulerHeight() const { return rulerHeight_; }
  double ticksPerPixel() const { return ticksPerPixel_; }
  uint32_t originTick() const { return originTick_; }
  int xAt(uint32_t tick) const;
  uint32_t tickAt(int x) const;
  int yAt(int pitch) const;  // the row's top
  int pitchAt(int y) const;  // -1 outside the keyboard's range
  int rowHeight() const { return rowHeight_; }

  // The index as the last paint built it (built now when stale).
  const NoteIndex& index();
  const NoteSelection& selection() const { return selection_; }
  void select(const NoteSelection& selection);
  bool isSelected(uint32_t onIndex) const { return selectedOns_.count(onIndex) != 0; }
  // The rectangle of the note whose Note On has that index; empty when not shown.
  QRect noteRect(uint32_t onIndex);
  // The last refusal of an edit, until the next edit.
  const QString& refusal() const { return refusal_; }
  // The grid step at a tick: at least 1.
  uint32_t gridStep(uint32_t tick) const;

  // Edits of the selection, also reached through the keys; each runs in the edit bracket.
  void moveSelection(int64_t ticks, int semitones);
  void resizeSelection(int64_t ticks);
  void deleteSelection();
  void drawNoteAt(uint32_t tick, int pitch);
  void setVelocity(const std::vector<NoteSpan>& notes, uint8_t velocity);
  void editSelected();

 signals:
  // The view moved or zoomed, or the notes changed: the lane below repaints.
  void viewChanged();
  void refused(const QString& reason);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Drag { None, Move, Resize, Box };
  // The keyboard's width and the ruler's height for the font.
  void measure();
  void ensureIndex();
  // Follows the song's last change in the index when it put back a run of the song just after
  // the change the index stands at (an Undo or Redo of a few notes). false: build again.
  bool followSongChange();
  void updateScrollBars();
  void setOrigin(int64_t tick);
  void refreshSelectedOns();
  // The note under a point: its span copy, or false.
  bool noteAt(QPoint point, NoteSpan& note);
  uint32_t snap(uint32_t tick, bool nearest) const;
  // `follow`, when given, brings the note index up to the change that stood and says whether it
  // could; else (or when it could not) the index is built again.
  void runEdit(const std::string& refusal, const std::function<void(Song&)>& change,
               const EditScope& scope, const std::function<bool()>& follow = {});
  void paintGrid(QPainter& painter, const QRect& area);
  void paintNotes(QPainter& painter, const QRect& area);
  void paintKeyboard(QPainter& painter);
  void paintRuler(QPainter& painter);

  // The note colours by hue and velocity shade, made as they are first needed.
  struct Colours {
    static constexpr int shades = 16;
    std::vector<QRgb> table = std::vector<QRgb>(360 * (shades + 1), 0);
    QColor of(int key, uint8_t velocity, bool selected);
  };

  const NotesSource& source_;
  NoteIndex index_;
  Colours colours_;
  bool stale_ = true;
  uint64_t indexChange_ = 0;  // the song's change count the index stands at
  TrackFilter shown_;
  double ticksPerPixel_ = 4;
  uint32_t originTick_ = 0;
  int rowHeight_ = 8;
  int keyboardWidth_ = 0;
  int rulerHeight_ = 0;
  NotesGrid grid_ = NotesGrid::Sixteenth;
  bool byChannel_ = false;
  uint8_t lastVelocity_ = 100;
  NoteSelection selection_;
  std::unordered_set<uint32_t> selectedOns_;
  std::bitset<pitchCount> selectedPitches_;  // the rows that hold a selected note
  bool ownEdit_ = false;
  bool centred_ = false;
  QString refusal_;

  Drag drag_ = Drag::None;
  QPoint pressPoint_;
  QPoint dragPoint_;
  NoteSpan pressed_{};
  bool pressedShift_ = false;
};

}  // namespace duzidu
