// The window tests' main: a QApplication on the offscreen platform, with the settings and the
// runtime and state folders in fresh temporary folders so no test reads or writes a user's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir config;
  QTemporaryDir runtime;
  QTemporaryDir state;  // recovery files
  setenv("XDG_STATE_HOME", QFile::encodeName(state.path()).constData(), 1);
  setenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData(), 1);
  QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()).constData(), 1);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
