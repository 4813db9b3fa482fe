// The Control Line's Record button: starts a take of the window's song and shows, checked and
// marked, that it records; Record again, the Control Line's Stop or Space ends the take. While
// recording, what queued on the input is taken in now and then so the queue never fills.
#pragma once

#include <QTimer>
#include <QWidget>

#include "document/document.h"

class QPushButton;

namespace duzidu {

class KeyboardInput;

class RecordControls : public QWidget {
  Q_OBJECT
 public:
  RecordControls(Document& doc, KeyboardInput& input, QWidget* parent = nullptr);
  ~RecordControls() override;

  // Record: starts a take, or ends the one running.
  void toggle();
  // Ends this song's take when one runs; false when none did (Stop then acts as it would).
  bool stopIfRecording();
  bool recording() const;
  // The button's enabled and checked states as the song and the input have them now.
  void refresh();
  QPushButton* button() const { return button_; }

 signals:
  // A take started or ended: the window's Record item follows.
  void recordingChanged(bool on);

 private:
  Document& doc_;
  KeyboardInput& input_;
  QPushButton* button_;
  QTimer collect_;
};

}  // namespace duzidu
