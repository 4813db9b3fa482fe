#include "ui/application.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <new>

#include "app/fileCommands.h"
#include "app/settings.h"
#include "app/songRecovery.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "ui/controlLinePanel.h"
#include "ui/fileMenu.h"
#include "ui/mainWindow.h"
#include "ui/windowFit.h"

namespace duzidu {

namespace {

constexpr const char* windowPosKey = "MainWindowPos";
constexpr const char* notesPosKey = "NotesWindowPos";
// A restored window lower than this shows no list rows (a saved 19 pixels has been seen).
constexpr int smallestWindowHeight = 300;
constexpr const char* autosaveTimerName = "autosave";
// How far each new window opens below and right of the one it came from.
constexpr int cascadeStep = 30;

}  // namespace

Application::Application(std::string commandLineFile, const QString& profilePath)
    : commandLineFile_(std::move(commandLineFile)),
      profile_(profilePath.isEmpty() ? QtProfile::defaultPath() : profilePath) {
  setProfile(&profile_);
}

Application::~Application() {
  // The windows' documents stop the player as they go: nothing may tell the windows any more.
  player_.player.removeListener(playerListener_);
  if (midiStarted_) stopMidiOutput(player_.player);
  for (MainWindow* window : windows_) delete window;
  if (std::find(windows_.begin(), windows_.end(), lastWindow_) == windows_.end()) delete lastWindow_;
  windows_.clear();
  setProfile(nullptr);
}

MainWindow* Application::createWindow() {
  auto* window = new MainWindow(editSettings_, player_);
  window->setKeyboardInput(input_);
  Document& doc = window->document();
  doc.recoveryNumber = openedWindows_++;
  window->openInNewWindow = [this, window](const std::string& path) {
    return openBeside(window, path);
  };
  connect(window, &MainWindow::closeAccepted, this, [this, window] { windowClosed(window); });
  connect(window, &MainWindow::newWindowRequested, this, [this, window] { openWindow(window); });
  connect(window, &MainWindow::exitRequested, this, &Application::exitProgram);
  // Copy in one window: Paste in the others follows the one clipboard.
  connect(window, &MainWindow::clipboardChanged, this, [this, window] {
    for (MainWindow* other : windows_)
      if (other != window) other->documentChanged(changeEnabled);
  });
  windows_.push_back(window);
  return window;
}

bool Application::start() {
  MainWindow* window = createWindow();
  playerListener_ =
      player_.player.addListener([this](const PlayerNotice& notice) { playerChanged(notice); });
  Document& doc = window->document();

  std::string placement;
  if (profile().read(profileAppEditor, windowPosKey, placement))
    window->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(placement)));
  // A place saved on a larger screen, at another scale or in a damaged profile must still fit.
  fitToScreen(window, {0, smallestWindowHeight});
  loadSettings(doc, editSettings_);
  window->controlLine()->refresh();
  window->showLoopSetting();
  window->show();
  window->showTrackList();
  if (profile().read(profileAppEditor, notesPosKey, placement))
    window->restoreNotesPlacement(placement);
  // Once more when the window has its frame, whose size the window system tells only now.
  QMetaObject::invokeMethod(
      window, [window] { fitToScreen(window, {0, smallestWindowHeight}); }, Qt::QueuedConnection);

  // The menu items and the transport as the rules have them for the empty song the program
  // starts with; Play follows once the output has started.
  window->documentChanged(changeEnabled | changeFile);

  if (!window->controlLine()->startTimer()) {
    showError(doc, msgInitFailed);
    return false;
  }
  // The recovery file of each modified song, every AutosaveSeconds.
  if (int seconds = autosaveSeconds()) {
    constexpr int longestSeconds = 24 * 24 * 3600;  // a timer's milliseconds fit an int
    auto* autosave = new QTimer(this);
    autosave->setObjectName(autosaveTimerName);
    connect(autosave, &QTimer::timeout, [this] {
      for (MainWindow* open : windows_) writeRecovery(open->document());
    });
    autosave->start(std::min(seconds, longestSeconds) * 1000);
  }
  // As a posted message: the song is opened with every window and the timer in place. The MIDI
  // output (the port probe, the built-in synthesizer's library and audio) took longer than
  // everything else before the first paint: it starts once the window has been painted with the
  // song, or after a second should the window not be painted.
  QMetaObject::invokeMethod(
      this,
      [this, window] {
        openFirstSong(window->document(), windowFileAsks(*window), commandLineFile_);
        window->installEventFilter(this);
      },
      Qt::QueuedConnection);
  QTimer::singleShot(1000, this, &Application::startOutput);
  // For the start-up benchmark: end as soon as the window has been painted with the song.
  if (qEnvironmentVariableIsSet("DUZIDU_QUIT_AFTER_FIRST_PAINT")) {
    QMetaObject::invokeMethod(
        this,
        [window] {
          window->repaint();
          QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
  }
  return true;
}

bool Application::eventFilter(QObject* watched, QEvent* event) {
  // The update request paints the window: the output starts right after.
  if (event->type() == QEvent::UpdateRequest) {
    watched->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &Application::startOutput, Qt::QueuedConnection);
  }
  return QObject::eventFilter(watched, event);
}

void Application::startOutput() {
  if (!outputPending_) return;
  outputPending_ = false;
  startMidiOutput(player_.player);
  midiStarted_ = true;
  // The input after the output: thru plays to where port 1 does.
  input_.settings = loadInputSettings();
  input_.open(player_.player);
  // For whoever waits for the start-up to be complete (the window tests).
  setProperty("midiOutputStarted", true);
  // Play waited for the output.
  for (MainWindow* window : windows_) window->documentChanged(changeEnabled);
}

MainWindow* Application::openWindow(MainWindow* from) {
  if (!from && !windows_.empty()) from = windows_.back();
  MainWindow* window = nullptr;
  try {
    window = createWindow();
  } catch (const std::bad_alloc&) {
    if (from) showError(from->document(), 0, "Not enough memory for another window.");
    return nullptr;
  }
  Document& doc = window->document();
  if (from) {
    // The profile's settings were read into the first window's document at start-up.
    doc.follow = from->document().follow;
    doc.history.settings = from->document().history.settings;
    window->resize(from->size());
    window->move(from->pos() + QPoint(cascadeStep, cascadeStep));
  }
  fitToScreen(window, {0, smallestWindowHeight});
  window->controlLine()->refresh();
  window->show();
  window->showTrackList();
  newSong(doc);
  window->documentChanged(changeEnabled | changeFile);
  window->controlLine()->startTimer();
  return window;
}

bool Application::openBeside(MainWindow* from, const std::string& path) {
  MainWindow* window = openWindow(from);
  if (!window) return false;
  // A file that cannot be read leaves no empty window behind: the error box has said why.
  Document& doc = window->document();
  if (!shownResult(doc, msgLoadFailed, loadSong(doc, path))) window->close();
  return true;
}

void Application::playerChanged(const PlayerNotice& notice) {
  // A failure is told in the window whose song played.
  if (notice.kind != PlayerNotice::State) {
    MainWindow* told = windows_.empty() ? nullptr : windows_.front();
    for (MainWindow* window : windows_)
      if (&window->document() == player_.owner) told = window;
    if (told) told->document().hooks().showError(notice.messageId, notice.text);
  }
  // A Play may have set the outputs up anew (another port chosen): thru follows port 1.
  if (notice.kind == PlayerNotice::State) input_.followOutput(player_.player);
  // Play, Stop and the player's menu items follow in every window.
  for (MainWindow* window : windows_) window->documentChanged(changeEnabled);
}

void Application::exitProgram() {
  // Every question first: Cancel on any one keeps every window and every song as it is.
  const std::vector<MainWindow*> open = windows_;
  for (MainWindow* window : open) {
    Document& doc = window->document();
    if (!doc.modified || doc.song.eventCount == 0) continue;
    window->raise();
    window->activateWindow();
    if (!askToSave(doc, windowFileAsks(*window))) return;
  }
  for (MainWindow* window : open) {
    window->document().modified = false;  // answered: saved or given up
    window->close();
  }
}

void Application::windowClosed(MainWindow* window) {
  auto found = std::find(windows_.begin(), windows_.end(), window);
  if (found == windows_.end()) return;
  windows_.erase(found);
  window->controlLine()->stopTimer();
  if (windows_.empty()) {
    lastWindow_ = window;
    shutDown(window);
    return;
  }
  // Its song is closed and no longer plays; the window goes once its close has returned.
  if (player_.owner == &window->document()) player_.owner = nullptr;
  window->document().setPlayer(nullptr);
  window->deleteLater();
}

void Application::shutDown(MainWindow* last) {
  // Playback and the MIDI input and output go first, then the settings, then the window's place.
  input_.close();
  outputPending_ = false;
  if (midiStarted_) stopMidiOutput(player_.player);
  midiStarted_ = false;
  if (auto* autosave = findChild<QTimer*>(autosaveTimerName)) autosave->stop();
  saveSettings(last->document(), editSettings_);
  profile().write(profileAppEditor, windowPosKey, last->saveGeometry().toBase64().toStdString());
  profile().write(profileAppEditor, notesPosKey, last->notesPlacement());
  profile_.flush();
  emit finished();
}

}  // namespace duzidu
