#include "ui/recordControls.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "app/recordCommand.h"

namespace duzidu {

namespace {

constexpr int collectMs = 200;  // the queue holds far more than 200 ms of any keyboard

}  // namespace

RecordControls::RecordControls(Document& doc, KeyboardInput& input, QWidget* parent)
    : QWidget(parent), doc_(doc), input_(input) {
  setObjectName("recordControls");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = new QPushButton(tr("Record"), this);
  button_->setObjectName("record");
  button_->setCheckable(true);
  button_->setToolTip(tr("Record from the MIDI input (Ctrl+R)"));
  // Space plays and stops: a focused button would take it as a click.
  button_->setFocusPolicy(Qt::TabFocus);
  connect(button_, &QPushButton::clicked, this, [this] { toggle(); });
  layout->addWidget(button_);
  connect(&collect_, &QTimer::timeout, this, [this] { input_.input.recorder.collect(); });
  refresh();
}

RecordControls::~RecordControls() {
  // A song that closes while it records takes nothing more.
  if (recording()) {
    input_.input.recorder.disarm();
    input_.recording = nullptr;
  }
}

bool RecordControls::recording() const { return recordingSong(doc_, input_); }

void RecordControls::toggle() {
  toggleRecording(doc_, input_);
  if (recording())
    collect_.start(collectMs);
  else
    collect_.stop();
  refresh();
  emit recordingChanged(recording());
}

bool RecordControls::stopIfRecording() {
  if (!recording()) return false;
  toggle();
  return true;
}

void RecordControls::refresh() {
  const bool on = recording();
  button_->setEnabled(on || recordEnabled(doc_, input_));
  button_->setChecked(on);
  button_->setText(on ? tr("Recording") : tr("Record"));
  // Red while it records, so it is seen from the keyboard.
  button_->setStyleSheet(on ? "QPushButton { color: white; background-color: #c0392b; }" : "");
}

}  // namespace duzidu
