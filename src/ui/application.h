// The desktop program's life: the start-up order (windows, settings, timer, then the first song)
// and the shut-down order once the main window's close request is granted.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "edit/editSettings.h"
#include "ui/qtProfile.h"

namespace duzidu {

class MainWindow;
class QtViewHooks;

class Application : public QObject {
  Q_OBJECT
 public:
  // `commandLineFile`: the song to open, empty for a new untitled one. `profilePath`: the
  // settings file, empty for the user's own.
  explicit Application(std::string commandLineFile, const QString& profilePath = {});
  ~Application() override;

  // Creates and shows the windows, reads the settings and starts the Control Line's timer; the
  // song is opened as the first work of the event loop. false (after the error box) when a step
  // failed.
  bool start();
  MainWindow* mainWindow() const { return window_.get(); }
  QtProfile& settings() { return profile_; }

 signals:
  // Shut-down is complete: settings written, the program may end.
  void finished();

 private:
  void shutDown();

  std::string commandLineFile_;
  QtProfile profile_;
  // The edit dialogs' last confirmed values: read at start-up, written at shut-down.
  EditSettings editSettings_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<QtViewHooks> hooks_;
  bool midiStarted_ = false;
  int playerListener_ = 0;  // the windows' listener on the program's player
};

}  // namespace duzidu
