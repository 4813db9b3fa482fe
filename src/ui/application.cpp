#include "ui/application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include "app/fileCommands.h"
#include "app/settings.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "platform/commandIds.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/transport.h"
#include "ui/controlLinePanel.h"
#include "ui/mainWindow.h"
#include "ui/qtViewHooks.h"

namespace duzidu {

namespace {

constexpr const char* windowPosKey = "MainWindowPos";

}  // namespace

Application::Application(std::string commandLineFile, const QString& profilePath)
    : commandLineFile_(std::move(commandLineFile)),
      profile_(profilePath.isEmpty() ? QtProfile::defaultPath() : profilePath) {
  setProfile(&profile_);
}

Application::~Application() {
  if (hooks_) hooks_->detach();
  if (midiStarted_) stopMidiOutput();
  setViewHooks(nullptr);
  setProfile(nullptr);
}

bool Application::start() {
  window_ = std::make_unique<MainWindow>();
  hooks_ = std::make_unique<QtViewHooks>(window_.get());
  setViewHooks(hooks_.get());
  connect(window_.get(), &MainWindow::closeAccepted, this, &Application::shutDown);

  std::string placement;
  if (profile().read(profileAppEditor, windowPosKey, placement))
    window_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(placement)));
  loadSettings();
  // The menu items and Play as the rules have them for the empty song the program starts with.
  refreshEnabledStates();
  for (int command : {cmdSave, cmdSaveAs}) hooks_->setMenuItemEnabled(command, false);
  hooks_->setControlEnabled(controlPlay, false);
  window_->show();
  window_->showTrackList();

  if (!window_->controlLine()->startTimer()) {
    showError(msgInitFailed);
    return false;
  }
  // As a posted message: the song is opened with every window and the timer in place. The MIDI
  // output waits for the paint that shows it (probing the ports and opening the synthesizer's
  // audio took longer than everything else before that paint), or a second at most should the
  // window not be painted.
  window_->installEventFilter(this);
  QMetaObject::invokeMethod(
      this,
      [this] {
        initialLoad(commandLineFile_);
        songLoaded_ = true;
      },
      Qt::QueuedConnection);
  QTimer::singleShot(1000, this, &Application::startOutput);
  // For the start-up benchmark: end as soon as the window has been painted with the song.
  if (qEnvironmentVariableIsSet("DUZIDU_QUIT_AFTER_FIRST_PAINT")) {
    QMetaObject::invokeMethod(
        this,
        [this] {
          window_->repaint();
          QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
  }
  return true;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  // The window's update request paints it: the output starts right after.
  if (watched == window_.get() && event->type() == QEvent::UpdateRequest && songLoaded_) {
    window_->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &Application::startOutput, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void Application::startOutput() {
  if (!outputPending_) return;
  outputPending_ = false;
  startMidiOutput();
  midiStarted_ = true;
  // Play waited for the output.
  if (rtmidiReady && currentSong.eventCount > 0 && !isSongBusy() && !playing && !resumePending)
    hooks_->setControlEnabled(controlPlay, true);
}

void Application::shutDown() {
  outputPending_ = false;
  // Playback and the MIDI output go first, then the settings, then the window's place.
  stopMidiOutput();
  midiStarted_ = false;
  window_->controlLine()->stopTimer();
  saveSettings();
  profile().write(profileAppEditor, windowPosKey, window_->saveGeometry().toBase64().toStdString());
  profile_.flush();
  // The windows are on their way out: no hook may reach them any more.
  hooks_->detach();
  emit finished();
}

}  // namespace duzidu
