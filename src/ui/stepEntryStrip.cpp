/*
 * Keeps a StepEntry holding the chosen note length and velocity mode, saves each change with
 * saveStepEntryChoice, and feeds the entry step keys and input messages while step mode is on.
 * setActive installs an application-wide event filter for the keys. When an input has been set,
 * setActive also polls the input's arrival queue every few milliseconds. Each message reaches
 * receive, which passes it to the StepEntry and arms a single-shot timer for the moment the
 * gathered chord is due. When that timer fires, insertDue inserts the chord or checks again a
 * millisecond later. Turning step mode off inserts whatever is still pending.
 */
#include "ui/stepEntryStrip.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <algorithm>
#include <chrono>

#include "app/keyboardInput.h"
#include "app/stepEntryChoice.h"
#include "model/positionText.h"
#include "model/timing.h"

namespace duzidu {

namespace {

constexpr int valueCount = 7;  // 1/1 ... 1/64
constexpr int arrivalPollMs = 5;  // well within a chord's 50 ms

// Counts microseconds since the clock's epoch, so results only compare with values of the same
// clock. steadyMicros passes the steady clock's now, and arrival times are compared against it.
uint64_t microsOf(MidiTime time) {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count());
}

}  // namespace

StepEntryStrip::StepEntryStrip(Document& doc, QWidget* parent)
    : QToolBar(tr("Step Entry"), parent), doc_(doc) {
  setObjectName("stepEntryStrip");
  setMovable(false);
  setFloatable(false);
  // Space and the digits belong to step mode: nothing in the strip takes the focus from the lists.
  setFocusPolicy(Qt::NoFocus);
  // What was chosen last, in this window or another, before this run or in it.
  loadStepEntryChoice(entry_);

  // The exclusive group keeps one value checked. A trigger changes only the denominator and keeps
  // the current dotted or triplet kind.
  values_ = new QActionGroup(this);
  values_->setExclusive(true);
  for (int digit = 1; digit <= valueCount; ++digit) {
    const int denominator = denominatorForDigit(digit);
    QAction* value = addAction(QString("1/%1").arg(denominator));
    value->setObjectName(QString("value%1").arg(denominator));
    value->setCheckable(true);
    value->setToolTip(tr("Note value 1/%1 (key %2)").arg(denominator).arg(digit));
    value->setData(denominator);
    values_->addAction(value);
  }
  connect(values_, &QActionGroup::triggered, this, [this](QAction* value) {
    chooseLength({value->data().toInt(), entry_.length.kind});
  });
  addSeparator();
  // Dotted and triplet exclude each other; neither is a plain value.
  dotted_ = addAction(tr("Dotted"));
  dotted_->setObjectName("dotted");
  triplet_ = addAction(tr("Triplet"));
  triplet_->setObjectName("triplet");
  // Unchecking the kind that is on returns the length to Plain. Checking one replaces the other,
  // and showLength then unchecks the one that is no longer chosen; that is how the two exclude
  // each other.
  for (QAction* kind : {dotted_, triplet_}) {
    kind->setCheckable(true);
    connect(kind, &QAction::triggered, this, [this, kind](bool on) {
      const StepLength::Kind chosen = kind == dotted_ ? StepLength::Dotted : StepLength::Triplet;
      chooseLength({entry_.length.denominator, on ? chosen : StepLength::Plain});
    });
  }
  addSeparator();
  velocityMode_ = new QComboBox(this);
  velocityMode_->setObjectName("velocityMode");
  velocityMode_->addItems({tr("Velocity as played"), tr("Fixed velocity")});
  // Index 1 is Fixed velocity, and the velocity box is enabled only in that mode.
  velocityMode_->setCurrentIndex(entry_.fixedVelocity ? 1 : 0);
  velocityMode_->setFocusPolicy(Qt::ClickFocus);
  addWidget(velocityMode_);
  velocity_ = new QSpinBox(this);
  velocity_->setObjectName("velocity");
  velocity_->setRange(1, 127);
  velocity_->setValue(entry_.velocity);
  velocity_->setFocusPolicy(Qt::ClickFocus);
  velocity_->setEnabled(entry_.fixedVelocity);
  addWidget(velocity_);
  // The mode is saved at once, so another window or a later run starts with it.
  connect(velocityMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
    entry_.fixedVelocity = index == 1;
    velocity_->setEnabled(entry_.fixedVelocity);
    saveStepEntryChoice(entry_);
  });
  connect(velocity_, &QSpinBox::valueChanged, this, [this](int value) {
    entry_.velocity = static_cast<uint8_t>(value);
    saveStepEntryChoice(entry_);
  });
  addSeparator();
  status_ = new QLabel(this);
  status_->setObjectName("stepStatus");
  addWidget(status_);

  showLength();
  // The timer fires once per arming: receive arms it for each pending chord, and insertDue re-arms
  // it when it fired too early.
  chordTimer_.setSingleShot(true);
  connect(&chordTimer_, &QTimer::timeout, this, [this] { insertDue(); });
  connect(&arrivalTimer_, &QTimer::timeout, this, [this] { takeArrivals(); });
  // The strip stays hidden until setActive(true).
  hide();
}

// Only an active strip has the filter installed and arrivals requested, so an inactive one has
// nothing to undo.
StepEntryStrip::~StepEntryStrip() {
  if (!active_) return;
  qApp->removeEventFilter(this);
  if (input_) input_->wantArrivals(false);
}

uint64_t StepEntryStrip::steadyMicros() { return microsOf(std::chrono::steady_clock::now()); }

// Returning on an unchanged state keeps the event filter from being installed twice or removed
// when it was never installed.
void StepEntryStrip::setActive(bool on) {
  if (on == active_) return;
  active_ = on;
  if (input_) input_->wantArrivals(on);
  if (on) {
    // Messages stamped earlier than this moment are dropped by takeArrivals, so notes played
    // before step mode was turned on never become steps.
    activeSince_ = steadyMicros();
    qApp->installEventFilter(this);
    // Without an input nothing is polled. An input set later is polled only after step mode is
    // next turned on.
    if (input_) arrivalTimer_.start(arrivalPollMs);
  } else {
    arrivalTimer_.stop();
    qApp->removeEventFilter(this);
    // What was played just before step mode ended still goes in.
    chordTimer_.stop();
    // Pending notes are inserted now, because the chord timer that would have inserted them was
    // just stopped.
    entry_.insertPending(doc_);
  }
  setVisible(on);
  refresh();
}

void StepEntryStrip::receive(const uint8_t* message, size_t size, uint64_t micros) {
  if (!active_) return;
  // The notes take the track's channel when thru sends them there, else their own.
  if (input_) entry_.channelFromTrack = input_->settings.thruToTrackChannel;
  // The entry decides what the message means. A refusal it records is shown with a beep before any
  // chord is scheduled.
  entry_.receive(doc_, message, size, micros);
  showRefusal();
  if (!entry_.chordPending()) return;
  const uint64_t now = steadyMicros();
  // The wait is rounded up to whole milliseconds: a chord due 2,300 µs from now gives 2300/1000 +
  // 1 = 3 ms. A chord that is already due gives 1 ms.
  const uint64_t wait = entry_.chordDue() > now ? entry_.chordDue() - now : 0;
  chordTimer_.start(static_cast<int>(wait / 1000 + 1));
}

// Runs only from the arrival timer, which setActive starts only when an input is set, so input_ is
// not null here. Each tick drains the whole queue.
void StepEntryStrip::takeArrivals() {
  TimedMessage message;
  while (input_->nextArrival(message)) {
    const uint64_t micros = microsOf(message.time);
    if (micros >= activeSince_) receive(message.bytes.data(), message.bytes.size(), micros);
  }
}

void StepEntryStrip::insertDue() {
  // False from insertDue while a chord is still pending means the timer fired before the chord was
  // due, so the check is repeated a millisecond later instead of showing anything.
  if (!entry_.insertDue(doc_, steadyMicros()) && entry_.chordPending()) {
    chordTimer_.start(1);
    return;
  }
  showRefusal();
}

// When nothing is left pending after the song change, the chord timer is stopped so it cannot
// insert into the new song.
void StepEntryStrip::songChanged() {
  entry_.songChanged(doc_);
  if (!entry_.chordPending()) chordTimer_.stop();
  refresh();
}

// Notes already gathered go in with the old length before the new length is taken.
void StepEntryStrip::chooseLength(const StepLength& length) {
  entry_.insertPending(doc_);
  entry_.length = length;
  saveStepEntryChoice(entry_);
  showLength();
}

// Brings the actions back in line with entry_.length after any change, which is also what clears a
// dotted or triplet check that was just replaced.
void StepEntryStrip::showLength() {
  for (QAction* value : values_->actions())
    value->setChecked(value->data().toInt() == entry_.length.denominator);
  dotted_->setChecked(entry_.length.kind == StepLength::Dotted);
  triplet_->setChecked(entry_.length.kind == StepLength::Triplet);
  refresh();
}

void StepEntryStrip::refresh() {
  char position[positionTextSize];
  // The current tick is shown as a bar and beat position; the formatted text may carry padding,
  // which is trimmed below.
  formatPosition(tickToPosition(doc_.song, doc_.currentTick), position);
  QString text = tr("Next step %1 at %2, track %3")
                     .arg(QString::fromStdString(stepLengthText(entry_.length)))
                     .arg(QString(position).trimmed())
                     .arg(doc_.currentTrack);
  if (!entry_.refusal().empty()) text += " - " + QString::fromStdString(entry_.refusal());
  status_->setText(text);
  status_->setToolTip(tr("Space: rest; Backspace: take back the last step; 1-7: 1/1 ... 1/64"));
}

void StepEntryStrip::showRefusal() {
  // Any refusal the entry holds beeps once at each call, then the status line is redrawn with the
  // refusal added.
  if (!entry_.refusal().empty()) QApplication::beep();
  refresh();
}

// The keypad modifier is masked out so keypad digits count as digits. Any other modifier, such as
// Ctrl, Alt or Shift, leaves the key to the window's shortcuts. Qt::Key_1 to Qt::Key_7 are
// consecutive codes.
bool StepEntryStrip::stepKey(const QKeyEvent& key) const {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  const int k = key.key();
  return k == Qt::Key_Space || k == Qt::Key_Backspace || (k >= Qt::Key_1 && k <= Qt::Key_7);
}

void StepEntryStrip::runKey(int key) {
  if (key == Qt::Key_Space) {
    entry_.rest(doc_);
  } else if (key == Qt::Key_Backspace) {
    if (!entry_.takeBack(doc_)) QApplication::beep();
  } else {
    // Qt's digit key codes equal their ASCII codes, so key - Qt::Key_0 gives the digit 1..7.
    // chooseLength already refreshes the strip, so the refusal display below is skipped.
    chooseLength({denominatorForDigit(key - Qt::Key_0), entry_.length.kind});
    return;
  }
  showRefusal();
}

// Installed on the whole application, so it sees keys for every widget. Everything not meant for
// step mode is passed on by returning false.
bool StepEntryStrip::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  // Only in this strip's main window, and not where text is typed (the Control Line's fields,
  // the velocity box, a dialog).
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != window() || qobject_cast<QLineEdit*>(widget) ||
      qobject_cast<QAbstractSpinBox*>(widget) || qobject_cast<QComboBox*>(widget))
    return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (!stepKey(*key)) return false;
  // The override keeps the menus' shortcut (Play/Stop on Space) from taking the key; the press
  // that follows is step mode's.
  event->accept();
  // The override only claims the key. The press that follows is the one that runs it, so each key
  // acts once.
  if (type == QEvent::KeyPress) runKey(key->key());
  return true;
}

}  // namespace duzidu
