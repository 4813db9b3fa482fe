// Edit > Step Entry in a main window: the small tool strip shown while step mode is on (the note
// value 1/1 ... 1/64, dotted or triplet, the velocity as played or fixed, both kept in the
// profile, and where the next step goes), the keys of step mode (1-7 choose the value, Space rests, Backspace takes back the last
// step), and the notes played on the input, which it gathers into steps.
#pragma once

#include <QTimer>
#include <QToolBar>
#include <cstddef>
#include <cstdint>

#include "app/stepEntry.h"
#include "document/document.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QSpinBox;

namespace duzidu {

class KeyboardInput;

class StepEntryStrip : public QToolBar {
  Q_OBJECT
 public:
  StepEntryStrip(Document& doc, QWidget* parent = nullptr);
  ~StepEntryStrip() override;

  // Step mode on or off: the strip shows, and the keys of step mode work in the main window.
  void setActive(bool on);
  bool active() const { return active_; }
  // The program's input, whose arrivals step mode takes (before step mode is first turned on).
  void setInput(KeyboardInput* input) { input_ = input; }
  // A message from the input that arrived at `micros` on the steady clock (steadyMicros).
  void receive(const uint8_t* message, size_t size, uint64_t micros);
  // The song changed (the window's notice): where the next step goes, and another song's steps
  // forgotten.
  void songChanged();
  // Shows where the next step goes.
  void refresh();

  StepEntry& entry() { return entry_; }
  static uint64_t steadyMicros();

 protected:
  // The keys of step mode, taken before the menus' shortcuts (Space is Play/Stop otherwise).
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool stepKey(const QKeyEvent& key) const;
  void runKey(int key);
  void chooseLength(const StepLength& length);
  void showLength();
  void insertDue();
  void takeArrivals();
  void showRefusal();

  Document& doc_;
  StepEntry entry_;
  bool active_ = false;
  QActionGroup* values_;
  QAction* dotted_;
  QAction* triplet_;
  QComboBox* velocityMode_;
  QSpinBox* velocity_;
  QLabel* status_;
  QTimer chordTimer_;  // inserts the chord gathered once its window has passed
  KeyboardInput* input_ = nullptr;
  QTimer arrivalTimer_;       // takes what the input queued for step mode
  uint64_t activeSince_ = 0;  // what arrived before step mode was turned on is not a step
};

}  // namespace duzidu
