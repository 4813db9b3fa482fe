// Not a check: writes pictures of the windows on the demo song for the README and for looking at
// them (make screenshots). Skipped unless DUZIDU_SCREENSHOTS names the folder to write into.
#include <QDir>
#include <QPixmap>
#include <QTest>
#include <cstdlib>

#include "app/commands.h"
#include "document/appState.h"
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
  // The smallest screens the window must fit, less a title bar: 1280x800, and 1600x1000 at
  // QT_SCALE_FACTOR=2, which is 800x500 in the window's own pixels.
  for (QSize size : {QSize(1280, 770), QSize(800, 470)}) {
    window().resize(size);
    QTest::qWait(50);
    save(&window(), out, qPrintable(QString("mainWindow%1").arg(size.width())));
  }
  window().resize(1100, 640);
  trigger(cmdShowEvents);
  QTest::qWait(50);
  save(&window(), out, "mainWindowEventList");
  // The Notes window with the second bar marked and a note of the melody current.
  doc().markFrom = 384;
  doc().markThru = 768;
  trigger(cmdShowNotes);
  for (uint32_t i = 0; i < doc().song.eventCount; ++i)
    if (doc().song.eventIndex[i]->tick == 480 && (doc().song.eventIndex[i]->status & 0xF0) == 0x90) {
      goToEvent(doc(), i);
      break;
    }
  QTest::qWait(50);
  save(&window(), out, "mainWindowNotes");
  doc().markFrom = doc().markThru = 0;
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
