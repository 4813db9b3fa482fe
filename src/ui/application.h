// The desktop program's life: the start-up order (windows, settings, timer, then the first song),
// the main windows it opens (each with a song of its own, all playing on its one player), and the
// shut-down order once the last main window has closed.
#pragma once

#include <QObject>
#include <string>
#include <vector>

#include "app/keyboardInput.h"
#include "document/songPlayer.h"
#include "edit/editSettings.h"
#include "ui/qtProfile.h"

namespace duzidu {

class MainWindow;

class Application : public QObject {
  Q_OBJECT
 public:
  // `commandLineFile`: the song to open, empty for a new untitled one. `profilePath`: the
  // settings file, empty for the user's own.
  explicit Application(std::string commandLineFile, const QString& profilePath = {});
  ~Application() override;

  // Creates and shows the first window, reads the settings and starts the Control Line's timer;
  // the song is opened as the first work of the event loop, and the MIDI output starts once the
  // window has been painted with it. false (after the error box) when a step failed.
  bool start();
  // The first of the open main windows; the last one to close once the program has shut down.
  MainWindow* mainWindow() const { return windows_.empty() ? lastWindow_ : windows_.front(); }
  // The open main windows, oldest first.
  const std::vector<MainWindow*>& windows() const { return windows_; }
  // File > New Window: a new main window with an untitled song, placed below and right of
  // `from` (the newest window when null); null (after the error box) when none could be made.
  MainWindow* openWindow(MainWindow* from = nullptr);
  SongPlayer& player() { return player_; }
  KeyboardInput& input() { return input_; }
  QtProfile& settings() { return profile_; }

 signals:
  // Shut-down is complete: settings written, the program may end.
  void finished();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startOutput();
  MainWindow* createWindow();
  bool openBeside(MainWindow* from, const std::string& path);
  void windowClosed(MainWindow* window);
  void exitProgram();
  void playerChanged(const PlayerNotice& notice);
  void shutDown(MainWindow* last);

  std::string commandLineFile_;
  QtProfile profile_;
  // The edit dialogs' last confirmed values: read at start-up, written at shut-down.
  EditSettings editSettings_;
  SongPlayer player_;  // before the windows: their documents play on it
  KeyboardInput input_;  // the MIDI input the windows record and enter steps from
  std::vector<MainWindow*> windows_;
  MainWindow* lastWindow_ = nullptr;  // kept for the shut-down's reader once all have closed
  int openedWindows_ = 0;
  bool midiStarted_ = false;
  bool outputPending_ = true;  // the output starts after the first paint
  int playerListener_ = 0;
};

}  // namespace duzidu
