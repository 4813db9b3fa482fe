#include "ui/application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>

#include "app/fileCommands.h"
#include "document/editBracket.h"
#include "edit/editSettings.h"
#include "platform/commandIds.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/externalPlayer.h"
#include "playback/tempFile.h"
#include "playback/transport.h"
#include "ui/controlLinePanel.h"
#include "ui/mainWindow.h"
#include "ui/qtViewHooks.h"

namespace duzidu {

namespace {

constexpr const char* windowPosKey = "MainWindowPos";
constexpr const char* followKey = "Follow";

// Until the MIDI output's own engines are in place, Play can go through the external player.
struct ExternalPlayerEngine : PlaybackEngine {
  bool startExternal(uint32_t startTick) override { return startExternalPlayer(startTick); }
  void stopExternal() override { killExternalPlayer(); }
};

}  // namespace

Application::Application(std::string commandLineFile, const QString& profilePath)
    : commandLineFile_(std::move(commandLineFile)),
      profile_(profilePath.isEmpty() ? QtProfile::defaultPath() : profilePath) {
  setProfile(&profile_);
}

Application::~Application() {
  if (hooks_) hooks_->detach();
  setPlaybackEngine(nullptr);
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
  engine_ = std::make_unique<ExternalPlayerEngine>();
  setPlaybackEngine(engine_.get());
  initTempFilePath();
  loadExternalPlayerSettings();
  loadEditSettings();
  // The menu items and Play as the rules have them for the empty song the program starts with.
  refreshEnabledStates();
  for (int command : {cmdSave, cmdSaveAs}) hooks_->setMenuItemEnabled(command, false);
  hooks_->setControlEnabled(controlPlay, false);
  window_->show();
  window_->showTrackList();
  int follow = 0;
  if (readProfileInt(profileAppEditor, followKey, follow))
    window_->controlLine()->setFollowChecked(follow != 0);

  if (!window_->controlLine()->startTimer()) {
    showError(msgInitFailed);
    return false;
  }
  // As a posted message: the song is opened with every window, the output and the timer in place.
  QMetaObject::invokeMethod(
      this, [this] { initialLoad(commandLineFile_); }, Qt::QueuedConnection);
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

void Application::shutDown() {
  stopPlayback();
  window_->controlLine()->stopTimer();
  saveExternalPlayerSettings();
  removeTempFile();
  saveEditSettings();
  writeProfileInt(profileAppEditor, followKey, window_->controlLine()->followChecked() ? 1 : 0);
  profile().write(profileAppEditor, windowPosKey, window_->saveGeometry().toBase64().toStdString());
  profile_.flush();
  // The windows are on their way out: no hook may reach them any more.
  hooks_->detach();
  emit finished();
}

}  // namespace duzidu
