// Writes PNGs of the lists and their dialogs on the demo song into the folder named by
// DUZIDU_SCREENSHOT_DIR; does nothing without it.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "listTestHooks.h"
#include "resources/demoSong.h"
#include "ui/eventListWindow.h"

namespace duzidu::test {
namespace {

class Screenshots : public ::testing::Test {
 protected:
  Screenshots() {
    const char* dir = std::getenv("DUZIDU_SCREENSHOT_DIR");
    if (dir) folder = QString::fromLocal8Bit(dir);
    setViewHooks(&hooks);
    resetEventList();
    buildDemoSong(currentSong);
  }
  ~Screenshots() override { resetEventList(); }

  void save(QWidget& widget, const char* name) {
    QDir().mkpath(folder);
    widget.grab().save(folder + "/" + name + ".png");
  }

  ApplicationReady app;
  GlobalStateGuard guard;
  ListTestHooks hooks;
  QString folder;
};

TEST_F(Screenshots, EventList) {
  if (folder.isEmpty()) GTEST_SKIP() << "DUZIDU_SCREENSHOT_DIR not set";
  EventListWindow window;
  hooks.events = &window;
  window.resize(900, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.songChanged();
  goToEvent(5);
  save(window, "eventList");
  hooks.events = nullptr;
}

}  // namespace
}  // namespace duzidu::test
