// The main window's side of the MIDI input: Edit > Step Entry and its strip, Play > Record and
// the Control Line's Record button, Settings > MIDI Input, and thru following the current track.
#include <QAction>
#include <QPushButton>

#include "app/commands.h"
#include "app/keyboardInput.h"
#include "app/recordCommand.h"
#include "app/stepEntry.h"
#include "ui/controlLinePanel.h"
#include "ui/dialogCommands.h"
#include "ui/mainWindow.h"
#include "ui/midiInputDialog.h"
#include "ui/recordControls.h"
#include "ui/stepEntryStrip.h"

namespace duzidu {

void MainWindow::connectInputAction(QAction* action) {
  const int id = action->data().toInt();
  switch (id) {
    case cmdStepEntry:
      action->setCheckable(true);
      connect(action, &QAction::triggered, this, [this](bool on) { stepEntry_->setActive(on); });
      break;
    case cmdRecord:
      action->setCheckable(true);
      action->setEnabled(false);
      connect(action, &QAction::triggered, this, [this, action] {
        if (recordControls_)
          recordControls_->toggle();
        else
          action->setChecked(false);
      });
      break;
    case cmdMidiInput:
      connect(action, &QAction::triggered, this, [this] {
        if (input_) runMidiInputDialog(this, *input_, player_);
        documentChanged(changeEnabled);
      });
      break;
    case cmdPlayStop:
      // Stop while recording ends the take.
      connect(action, &QAction::triggered, this, [this] {
        if (recordControls_ && recordControls_->stopIfRecording()) return;
        runMenuCommand(this, document_, editSettings_, cmdPlayStop);
      });
      break;
    default: break;
  }
}

void MainWindow::setKeyboardInput(KeyboardInput& input) {
  input_ = &input;
  stepEntry_->setInput(&input);
  recordControls_ = new RecordControls(document_, input, controlLine_);
  controlLine_->addBesideMarks(recordControls_);
  // The Control Line is wider by the button: never narrower than it wrapped onto two rows.
  client_->setMinimumWidth(controlLine_->minimumSizeHint().width());
  connect(recordControls_, &RecordControls::recordingChanged, this,
          [this](bool on) { action(cmdRecord)->setChecked(on); });
  // The Control Line's Stop has stopped playback by the time this runs: the take ends too.
  if (auto* stop = controlLine_->findChild<QPushButton*>("stop"))
    connect(stop, &QPushButton::clicked, recordControls_,
            [this] { recordControls_->stopIfRecording(); });
  inputChanged(changeSong | changeEnabled);
}

void MainWindow::inputChanged(uint32_t changes) {
  if (!stepEntry_) return;  // still being built
  if (stepEntry_->active()) {
    if (changes & changeSong)
      stepEntry_->songChanged();
    else if (changes & (changePosition | changeTrackList))
      stepEntry_->refresh();
  }
  if (!input_) return;
  if (changes & (changeSong | changeEnabled)) {
    recordControls_->refresh();
    action(cmdRecord)->setEnabled(recordControls_->button()->isEnabled());
    action(cmdRecord)->setChecked(recordControls_->recording());
  }
  // Thru sounds what is played on the current track's channel.
  if (changes & (changeSong | changeTrackList))
    input_->input.thru.setChannel(trackChannel(document_, document_.currentTrack));
}

}  // namespace duzidu
