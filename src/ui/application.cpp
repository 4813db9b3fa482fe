#include "ui/application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>

#include "app/fileCommands.h"
#include "app/playerViews.h"
#include "app/settings.h"
#include "app/songRecovery.h"
#include "document/editBracket.h"
#include "platform/commandIds.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "ui/controlLinePanel.h"
#include "ui/mainWindow.h"
#include "ui/qtViewHooks.h"
#include "ui/windowFit.h"

namespace duzidu {

namespace {

constexpr const char* windowPosKey = "MainWindowPos";
constexpr const char* notesPosKey = "NotesWindowPos";
// A restored window lower than this shows no list rows (a saved 19 pixels has been seen).
constexpr int smallestWindowHeight = 300;
constexpr const char* autosaveTimerName = "autosave";

}  // namespace

Application::Application(std::string commandLineFile, const QString& profilePath)
    : commandLineFile_(std::move(commandLineFile)),
      profile_(profilePath.isEmpty() ? QtProfile::defaultPath() : profilePath) {
  setProfile(&profile_);
}

Application::~Application() {
  if (hooks_) hooks_->detach();
  if (midiStarted_) stopMidiOutput();
  programPlayer().removeListener(playerListener_);
  setViewHooks(nullptr);
  setProfile(nullptr);
}

bool Application::start() {
  window_ = std::make_unique<MainWindow>(editSettings_);
  hooks_ = std::make_unique<QtViewHooks>(window_.get());
  setViewHooks(hooks_.get());
  playerListener_ = connectPlayerToViews(programPlayer());
  Document& doc = window_->document();
  doc.setHooks(hooks_.get());
  connect(window_.get(), &MainWindow::closeAccepted, this, &Application::shutDown);

  std::string placement;
  if (profile().read(profileAppEditor, windowPosKey, placement))
    window_->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(placement)));
  // A place saved on a larger screen, at another scale or in a damaged profile must still fit.
  fitToScreen(window_.get(), {0, smallestWindowHeight});
  loadSettings(doc, editSettings_);
  window_->controlLine()->refresh();
  window_->showLoopSetting();
  // The menu items and Play as the rules have them for the empty song the program starts with.
  refreshEnabledStates(doc);
  window_->documentChanged(changeEnabled);
  for (int command : {cmdSave, cmdSaveAs}) hooks_->setMenuItemEnabled(command, false);
  window_->show();
  window_->showTrackList();
  if (profile().read(profileAppEditor, notesPosKey, placement))
    window_->restoreNotesPlacement(placement);
  // Once more when the window has its frame, whose size the window system tells only now.
  QMetaObject::invokeMethod(
      window_.get(), [this] { fitToScreen(window_.get(), {0, smallestWindowHeight}); },
      Qt::QueuedConnection);

  startMidiOutput();
  midiStarted_ = true;
  // Grey until a song is there; set after the output start, so its hint knows whether one is.
  hooks_->setControlEnabled(controlPlay, false);

  if (!window_->controlLine()->startTimer()) {
    showError(msgInitFailed);
    return false;
  }
  // The recovery file of a modified song, every AutosaveSeconds.
  if (int seconds = autosaveSeconds()) {
    constexpr int longestSeconds = 24 * 24 * 3600;  // a timer's milliseconds fit an int
    auto* autosave = new QTimer(this);
    autosave->setObjectName(autosaveTimerName);
    connect(autosave, &QTimer::timeout, [this] { writeRecovery(window_->document()); });
    autosave->start(std::min(seconds, longestSeconds) * 1000);
  }
  // As a posted message: the song is opened with every window, the output and the timer in place.
  QMetaObject::invokeMethod(
      this, [this] { initialLoad(window_->document(), commandLineFile_); }, Qt::QueuedConnection);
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
  // Playback and the MIDI output go first, then the settings, then the window's place.
  stopMidiOutput();
  midiStarted_ = false;
  window_->controlLine()->stopTimer();
  if (auto* autosave = findChild<QTimer*>(autosaveTimerName)) autosave->stop();
  saveSettings(window_->document(), editSettings_);
  profile().write(profileAppEditor, windowPosKey, window_->saveGeometry().toBase64().toStdString());
  profile().write(profileAppEditor, notesPosKey, window_->notesPlacement());
  profile_.flush();
  // The windows are on their way out: no hook may reach them any more.
  hooks_->detach();
  emit finished();
}

}  // namespace duzidu
