// Not a check: writes pictures of the windows on the demo song for the README and for looking at
// them (make screenshots). Skipped unless DUZIDU_SCREENSHOTS names the folder to write into.
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "app/commands.h"
#include "ui/headerPanelWindow.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

using Screenshots = UiFixture;

void save(QWidget* widget, const QString& folder, const char* name) {
  widget->grab().save(folder + "/" + name + ".png");
}

TEST_F(Screenshots, OfTheWindowsOnTheDemoSong) {
  const char* folder = std::getenv("DUZIDU_SCREENSHOTS");
  if (!folder || !*folder) GTEST_SKIP() << "set DUZIDU_SCREENSHOTS to a folder to write them";
  QString out = QString::fromLocal8Bit(folder);
  QDir().mkpath(out);
  start(writeDemoSong());
  window().resize(1100, 640);
  QTest::qWait(50);
  save(&window(), out, "mainWindow");
  trigger(cmdShowEvents);
  QTest::qWait(50);
  save(&window(), out, "mainWindowEventList");
  trigger(cmdShowTracks);

  window().showHeaderPanel();
  QTest::qWait(50);
  save(window().headerPanel(), out, "headerPanel");

  ModalAnswers answers;
  auto grabAndClose = [&](const char* name) {
    return [&, name](QWidget* dialog) {
      QTest::qWait(50);
      save(dialog, out, name);
      dialog->close();
    };
  };
  answers.then(grabAndClose("aboutDialog")).then(grabAndClose("externalPlayerDialog"));
  trigger(cmdAbout);
  trigger(cmdExternalPlayer);
}

}  // namespace
}  // namespace duzidu::test
