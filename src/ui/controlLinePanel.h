// The Control Line: the transport strip across the top of the main window. Play, Stop, Go to and
// Follow; the current position as time and bar:beat:tick, the tempo and time signature there, the
// marked range, and the play position. Its 200 ms timer is the only way playback reports back.
#pragma once

#include <QTimer>
#include <QWidget>
#include "document/document.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace duzidu {

class ControlLinePanel : public QWidget {
  Q_OBJECT
 public:
  explicit ControlLinePanel(Document& doc, QWidget* parent = nullptr);

  // Rewrites the fields from the current position, the marks and the song.
  void refresh();
  // Play, Stop, Go to and the play position as the document's transport has them now.
  void refreshTransport();
  bool followChecked() const;
  // Adds `controls` at the end of the strip of the marks (the loop plays the marked range).
  void addBesideMarks(QWidget* controls);
  // Starts the 200 ms tick; false when the timer could not be started.
  bool startTimer();
  void stopTimer() { timer_.stop(); }

  // One row when the width holds both strips, else two.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  Document& doc_;
  QLineEdit* addField(QHBoxLayout* row, const char* name, const char* text, int characters,
                      bool rightAligned);
  bool wraps(int width) const;

  QWidget* strips_[2];
  // The tempo, time or position field left or entered: refused text is named in the error box.
  void checkField(QLineEdit* field);

  QPushButton* play_;
  QPushButton* stop_;
  QPushButton* goTo_;
  QCheckBox* follow_;
  QLineEdit* tempo_;
  QLineEdit* time_;
  QLineEdit* position_;
  QLineEdit* markFrom_;
  QLineEdit* markThru_;
  QLineEdit* timeSignature_;
  QLineEdit* playPosition_;
  QTimer timer_;
};

}  // namespace duzidu
