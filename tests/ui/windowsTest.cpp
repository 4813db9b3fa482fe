// Several main windows in one program: each with a song, views and undo of its own, one
// clipboard and one player between them.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "document/editBracket.h"
#include "document/songPlayer.h"
#include "platform/commandIds.h"
#include "playback/player.h"
#include "support/simulatedMidi.h"
#include "ui/controlLinePanel.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

class WindowsTest : public UiFixture {
 protected:
  MainWindow& second() { return *app->windows().at(1); }
  // Runs a main-menu command of that window through its menu item.
  void run(MainWindow& window, int commandId) {
    QAction* action = window.action(commandId);
    ASSERT_NE(action, nullptr) << commandId;
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString() << " is disabled";
    action->trigger();
  }
  QPushButton* button(MainWindow& window, const char* name) {
    return child<QPushButton>(window.controlLine(), name);
  }
};

QString shownTitle(QWidget& window) { return window.windowTitle().replace("[*][*]", "[*]"); }

TEST_F(WindowsTest, NewWindowOpensAnUntitledSongBesideTheFirst) {
  std::string file = writeDemoSong();
  start(file);
  doc().history.settings.depth = 40;  // as the profile's UndoDepth would set it
  trigger(cmdNewWindow);
  ASSERT_EQ(app->windows().size(), 2u);
  MainWindow& other = second();
  EXPECT_EQ(other.document().history.settings.depth, 40);
  EXPECT_TRUE(other.isVisible());
  EXPECT_EQ(other.document().song.eventCount, 0u);
  EXPECT_EQ(shownTitle(other), "VU DUVE Duzidu - (Untitled)");
  EXPECT_EQ(shownTitle(window()), QString::fromStdString("VU DUVE Duzidu - " + file));
  // Its own song, position and Control Line; nothing to save or undo yet.
  EXPECT_NE(other.controlLine(), window().controlLine());
  EXPECT_FALSE(other.action(cmdSave)->isEnabled());
  EXPECT_FALSE(other.action(cmdUndo)->isEnabled());
  EXPECT_GT(doc().song.eventCount, 0u);
  // The two recovery files of the two songs differ.
  EXPECT_NE(other.document().recoveryNumber, doc().recoveryNumber);
}

TEST_F(WindowsTest, OpeningFromANamedSongOpensANewWindowAndABadFileLeavesNone) {
  std::string first = writeDemoSong("first.mid");
  std::string opened = writeDemoSong("opened.mid");
  start(first);
  {
    ModalAnswers answers;
    answers.then([&](QWidget* chooser) {
      ASSERT_NE(qobject_cast<QFileDialog*>(chooser), nullptr);  // no save question first
      chooseInFileDialog(chooser, QString::fromStdString(opened));
    });
    trigger(cmdOpen);
  }
  ASSERT_EQ(app->windows().size(), 2u);
  EXPECT_EQ(doc().fileName, first);
  EXPECT_EQ(second().document().fileName, opened);
  EXPECT_EQ(shownTitle(second()), QString::fromStdString("VU DUVE Duzidu - " + opened));

  // A dropped file that cannot be read: the error box, and no empty window is left behind.
  std::string broken = path("broken.mid");
  QFile out(QString::fromStdString(broken));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write("not a song");
  out.close();
  ModalAnswers answers;
  QString error;
  answers.then([&](QWidget* box) {
    error = messageText(box);
    clickButton(box, "OK");
  });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(broken))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &enter);
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &drop);
  for (int i = 0; i < 100 && !answers.done(); ++i) QTest::qWait(20);
  QTest::qWait(20);
  EXPECT_TRUE(answers.done());
  EXPECT_TRUE(error.startsWith("Failed to load file.")) << error.toStdString();
  EXPECT_EQ(app->windows().size(), 2u);
  EXPECT_EQ(doc().fileName, first);
}

TEST_F(WindowsTest, CopyInOneWindowPastesInTheOther) {
  start(writeDemoSong());
  trigger(cmdNewWindow);
  MainWindow& other = second();
  EXPECT_FALSE(other.action(cmdPaste)->isEnabled());
  trigger(cmdMarkAll);
  trigger(cmdCopy);
  // The other window's Paste follows the one clipboard at once.
  EXPECT_TRUE(other.action(cmdPaste)->isEnabled());
  ModalAnswers answers;
  answers.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
  answers.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
  run(other, cmdPaste);
  EXPECT_GT(other.document().song.eventCount, 0u);
  EXPECT_TRUE(other.document().modified);
  EXPECT_FALSE(doc().modified);
  // Undo is each song's own (a paste into the empty song leaves nothing to go back to).
  run(other, cmdPaste);
  EXPECT_TRUE(other.action(cmdUndo)->isEnabled());
  EXPECT_FALSE(window().action(cmdUndo)->isEnabled());
}

TEST_F(WindowsTest, ClosingAModifiedWindowAsksAndTheOtherStaysWithItsSong) {
  std::string file = writeDemoSong();
  start(file);
  const uint32_t events = doc().song.eventCount;
  trigger(cmdNewWindow);
  MainWindow* other = &second();
  trigger(cmdMarkAll);
  trigger(cmdCopy);
  {
    ModalAnswers answers;
    answers.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
    run(*other, cmdPaste);
  }
  ASSERT_TRUE(other->document().modified);
  QString question;
  {
    ModalAnswers answers;
    answers.then([&](QWidget* box) {
      question = messageText(box);
      clickButton(box, "No");
    });
    other->close();
  }
  EXPECT_EQ(question, "File has changed. Save it?");
  QTest::qWait(20);
  EXPECT_FALSE(finished);
  ASSERT_EQ(app->windows().size(), 1u);
  EXPECT_EQ(&window(), app->windows().front());
  EXPECT_TRUE(window().isVisible());
  EXPECT_EQ(doc().fileName, file);
  EXPECT_EQ(doc().song.eventCount, events);
  // The last window's close ends the program.
  EXPECT_TRUE(closeMainWindow());
}

TEST_F(WindowsTest, ExitAsksForEachModifiedSongAndCancelKeepsEveryWindow) {
  start(writeDemoSong());
  trigger(cmdNewWindow);
  trigger(cmdNewWindow);  // the third stays untitled and unchanged: no question for it
  ASSERT_EQ(app->windows().size(), 3u);
  MainWindow& other = second();
  trigger(cmdMarkAll);
  trigger(cmdCopy);
  {
    ModalAnswers pasted;
    pasted.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
    pasted.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
    trigger(cmdPaste);
    run(other, cmdPaste);
  }
  ASSERT_TRUE(doc().modified);
  ASSERT_TRUE(other.document().modified);

  int questions = 0;
  {
    ModalAnswers answers;
    answers.then([&](QWidget* box) {
      ++questions;
      clickButton(box, "No");
    });
    answers.then([&](QWidget* box) {
      ++questions;
      clickButton(box, "Cancel");
    });
    trigger(cmdExit);
    for (int i = 0; i < 100 && !answers.done(); ++i) QTest::qWait(20);
    QTest::qWait(20);
    EXPECT_TRUE(answers.done());
  }
  EXPECT_EQ(questions, 2);
  EXPECT_EQ(app->windows().size(), 3u);  // Cancel: nothing closed
  EXPECT_TRUE(doc().modified);            // a No before the Cancel discarded nothing
  EXPECT_TRUE(other.document().modified);
  EXPECT_FALSE(finished);

  {
    ModalAnswers answers;
    answers.then([](QWidget* box) { clickButton(box, "No"); });
    answers.then([](QWidget* box) { clickButton(box, "No"); });
    trigger(cmdExit);
    for (int i = 0; i < 100 && !finished; ++i) QTest::qWait(20);
    EXPECT_TRUE(finished);
  }
  EXPECT_TRUE(app->windows().empty());
}

TEST_F(WindowsTest, PlayInTheSecondWindowStopsTheFirst) {
  start(writeDemoSong("one.mid"));
  Player& player = app->player().player;
  // A simulated output on a clock that follows real time, so playback lasts as long as the song.
  SimulatedMidi sim;
  sim.addOutput("out");
  player.stopOutput();
  player.setEngine(&player.systemEngine());
  ASSERT_EQ(player.startOutput(sim.outputs(), &sim.clock), "");
  sim.clock.followRealTime();
  {
    ModalAnswers answers;
    answers.then([&](QWidget* chooser) {
      chooseInFileDialog(chooser, QString::fromStdString(writeDemoSong("two.mid")));
    });
    trigger(cmdOpen);
  }
  ASSERT_EQ(app->windows().size(), 2u);
  MainWindow& other = second();
  for (MainWindow* w : {&window(), &other}) {
    w->documentChanged(changeEnabled);  // the output set up by the test
    ASSERT_TRUE(button(*w, "play")->isEnabled());
  }

  button(window(), "play")->click();
  ASSERT_TRUE(songPlaying(doc()));
  EXPECT_TRUE(button(window(), "stop")->isEnabled());
  EXPECT_FALSE(button(other, "stop")->isEnabled());
  EXPECT_FALSE(window().action(cmdExternalPlayer)->isEnabled());

  button(other, "play")->click();
  EXPECT_FALSE(songPlaying(doc()));
  EXPECT_TRUE(songPlaying(other.document()));
  EXPECT_FALSE(button(window(), "stop")->isEnabled());
  EXPECT_TRUE(button(other, "stop")->isEnabled());
  // The first window's timer leaves the other song's playback alone.
  QTest::qWait(450);
  EXPECT_TRUE(songPlaying(other.document()));
  EXPECT_FALSE(button(window(), "goTo")->isEnabled());
  EXPECT_FALSE(sim.sent().empty());

  // An edit in the first window does not stop the second's song.
  trigger(cmdMarkAll);
  trigger(cmdDelete);
  EXPECT_TRUE(songPlaying(other.document()));

  button(other, "stop")->click();
  EXPECT_FALSE(player.playing);
  EXPECT_FALSE(button(other, "stop")->isEnabled());
  EXPECT_TRUE(window().action(cmdExternalPlayer)->isEnabled());
  stopProgram();  // before the simulated outputs go
}

}  // namespace
}  // namespace duzidu::test
