#include "uiFixture.h"

#include <QAction>
#include <QFile>
#include <QTest>

#include "document/document.h"
#include "model/smfFile.h"
#include "resources/demoSong.h"
#include "support/recordingHooks.h"

namespace duzidu::test {

UiFixture::UiFixture() {
  GlobalStateGuard::resetAll();
  profilePath = dir.filePath("profile.ini");
}

UiFixture::~UiFixture() { stopProgram(); }

void UiFixture::stopProgram() {
  app.reset();
  finished = false;
  GlobalStateGuard::resetAll();
}

Application& UiFixture::start(const std::string& file) {
  app = std::make_unique<Application>(file, profilePath);
  QObject::connect(app.get(), &Application::finished, [this] { finished = true; });
  EXPECT_TRUE(app->start());
  // The song is opened by the first posted call; a failure shows a box the test answers.
  QTest::qWait(50);
  // The MIDI output starts after the first paint: the test begins once the start-up is complete,
  // so that the output's start cannot land in the middle of it.
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return app->property("midiOutputStarted").toBool(); }, 5000))
      << "the MIDI output did not start";
  return *app;
}

bool UiFixture::closeMainWindow() {
  window().close();
  QTest::qWait(20);
  return finished;
}

std::string UiFixture::writeDemoSong(const std::string& name) {
  Song song;
  buildDemoSong(song);
  std::string file = path(name);
  EXPECT_TRUE(saveSongFile(file, song));
  return file;
}

std::string UiFixture::path(const std::string& name) const {
  return QFile::encodeName(dir.filePath(QString::fromStdString(name))).toStdString();
}

void UiFixture::trigger(int commandId) {
  QAction* action = window().action(commandId);
  ASSERT_NE(action, nullptr) << "no menu item " << commandId;
  ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is disabled";
  action->trigger();
}

}  // namespace duzidu::test
