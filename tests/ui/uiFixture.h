// A started program for window tests: the real Application on a temporary settings file, with
// the program-wide state back at its start before and after each test.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ui/application.h"
#include "ui/mainWindow.h"
#include "uiTestSupport.h"

namespace duzidu::test {

class UiFixture : public ::testing::Test {
 protected:
  UiFixture();
  ~UiFixture() override;

  // Starts the program on the file (empty: a new song) and waits for the first song.
  Application& start(const std::string& file = {});
  // Closes the main window as its close button would; true when the program shut down.
  bool closeMainWindow();
  // Ends the program without the close request and puts the core back at its start state.
  void stopProgram();
  MainWindow& window() { return *app->mainWindow(); }
  // The song the main window edits.
  Document& doc() { return window().document(); }
  // Writes the demo song (three tracks, division 96) to a file in the test's folder.
  std::string writeDemoSong(const std::string& name = "demo.mid");
  std::string path(const std::string& name) const;
  // Runs a main-menu command through its menu item.
  void trigger(int commandId);

  // Closes (and fails on) any dialog the test did not expect, so no test hangs on one.
  ModalAnswers watchdog{10000};
  QTemporaryDir dir;
  QString profilePath;
  std::unique_ptr<Application> app;
  bool finished = false;
};

}  // namespace duzidu::test
