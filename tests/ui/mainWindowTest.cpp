#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTest>

#include "app/commands.h"
#include "document/document.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "ui/controlLinePanel.h"
#include "ui/eventListWindow.h"
#include "ui/trackListWindow.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

using MainWindowTest = UiFixture;

QString title(const std::string& tail) { return QString("VU DUVE Duzidu - ") + tail.c_str(); }

// What the title bar shows: Qt's "[*][*]" escape reads as "[*]".
QString shownTitle(QWidget& window) { return window.windowTitle().replace("[*][*]", "[*]"); }

TEST_F(MainWindowTest, StartsOnTheNamedFileWithItsMenusAndTheTrackListInFront) {
  std::string file = writeDemoSong();
  start(file);
  EXPECT_EQ(shownTitle(window()), title(file));
  EXPECT_EQ(currentSong.trackCount, 3);

  QStringList pulldowns;
  for (QAction* menu : window().menuBar()->actions()) pulldowns << menu->text();
  EXPECT_EQ(pulldowns, QStringList({"&File", "&Edit", "Vie&w", "&Navigate", "M&ark",
                                    "Sett&ings", "&Help"}));
  EXPECT_EQ(window().action(cmdOpen)->shortcut(), QKeySequence("Alt+O"));
  EXPECT_TRUE(window().action(cmdCopy)->shortcut().isEmpty());
  EXPECT_EQ(window().action(cmdCopy)->text(), "&Copy\tCtrl+Insert");

  EXPECT_EQ(window().eventListFrame()->windowTitle(), "Event List");
  EXPECT_EQ(window().trackListFrame()->windowTitle(), "Track/Bars List");
  EXPECT_EQ(window().listArea()->activeSubWindow(), window().trackListFrame());
  // Both lists cover the whole area below the Control Line.
  QRect area(QPoint(0, 0), window().listArea()->size());
  EXPECT_EQ(window().trackListFrame()->geometry(), area);
  EXPECT_EQ(window().eventListFrame()->geometry(), area);
  EXPECT_EQ(window().listArea()->y(), window().controlLine()->height());

  trigger(cmdShowEvents);
  EXPECT_EQ(window().listArea()->activeSubWindow(), window().eventListFrame());
}

// The mnemonic letter of a menu text ("Se&lect": 'L'); a null QChar without one.
QChar mnemonic(const QString& text) {
  for (qsizetype i = 0; i + 1 < text.size(); i++) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return text[i + 1].toUpper();
    i++;
  }
  return {};
}

TEST_F(MainWindowTest, NoAltLetterIsClaimedTwice) {
  start();
  // The main menu and the menus of the list that has the focus are reachable at once: their
  // pulldowns' letters and the Alt+letter accelerators must all differ, or the key opens neither.
  // Both lists' letters differ too, so that the rule holds whichever list is in front.
  const QList<QMenuBar*> bars = {window().menuBar(), window().eventList()->menuBar(),
                                 window().trackList()->menuBar()};
  QMap<QChar, QString> claimed;
  auto claim = [&](QChar letter, const QString& by) {
    EXPECT_FALSE(claimed.contains(letter))
        << QString(letter).toStdString() << ": " << by.toStdString() << " and "
        << claimed.value(letter).toStdString();
    claimed.insert(letter, by);
  };
  for (QMenuBar* bar : bars) {
    for (QAction* pulldown : bar->actions()) {
      QChar letter = mnemonic(pulldown->text());
      if (!letter.isNull()) claim(letter, pulldown->text());
      QSet<QChar> items;
      for (QAction* item : pulldown->menu()->actions()) {
        for (const QKeySequence& key : item->shortcuts()) {
          Qt::Key k = key[0].key();
          if (key[0].keyboardModifiers() == Qt::AltModifier && k >= Qt::Key_A && k <= Qt::Key_Z)
            claim(QChar(k), item->text());
        }
        // Within one pulldown, each item's letter picks one item.
        letter = mnemonic(item->text());
        if (letter.isNull()) continue;
        EXPECT_FALSE(items.contains(letter)) << item->text().toStdString();
        items.insert(letter);
      }
    }
  }
  EXPECT_GE(claimed.size(), 16);

  // The letters work in the list in front: Alt+V opens the event list's pulldown, Alt+U the
  // track list's Mute pulldown, Alt+E the main Edit and Alt+A the main Mark pulldown.
  QMenuBar* main = window().menuBar();
  QMenuBar* events = window().eventList()->menuBar();
  QMenuBar* tracks = window().trackList()->menuBar();
  struct Press {
    int show;
    Qt::Key key;
    QAction* pulldown;
  };
  for (const Press& press : {Press{cmdShowEvents, Qt::Key_V, events->actions()[0]},
                             Press{cmdShowEvents, Qt::Key_E, main->actions()[1]},
                             Press{cmdShowEvents, Qt::Key_A, main->actions()[4]},
                             Press{cmdShowTracks, Qt::Key_U, tracks->actions()[2]},
                             Press{cmdShowTracks, Qt::Key_A, main->actions()[4]}}) {
    trigger(press.show);
    QTest::keyClick(QApplication::focusWidget(), press.key, Qt::AltModifier);
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_EQ(popup, press.pulldown->menu()) << press.pulldown->text().toStdString();
    if (popup) popup->close();
  }
}

TEST_F(MainWindowTest, MissingFileShowsTheErrorAndTheReasonThenAnEmptyUntitledSong) {
  ModalAnswers answers;
  QString text, boxTitle;
  answers.then([&](QWidget* box) {
    text = messageText(box);
    boxTitle = box->windowTitle();
    clickButton(box, "OK");
  });
  start(path("missing.mid"));
  EXPECT_EQ(answers.answered(), 1);
  EXPECT_EQ(text, QString::fromStdString("Failed to load file.\n" + path("missing.mid") +
                                         ": No such file or directory"));
  EXPECT_EQ(boxTitle, "Error !");
  EXPECT_EQ(shownTitle(window()), title("(Untitled)"));
  EXPECT_EQ(currentSong.division, 96);
  // Commands on the empty song do nothing harmful.
  trigger(cmdMarkAll);
  trigger(cmdNextBar);
  EXPECT_FALSE(window().action(cmdSave)->isEnabled());
}

TEST_F(MainWindowTest, AnEditFromTheMenuShowsTheModifiedMarker) {
  std::string file = writeDemoSong();
  start(file);
  ASSERT_TRUE(window().action(cmdDelete)->isEnabled());
  trigger(cmdDelete);  // no marks: the whole song
  EXPECT_EQ(shownTitle(window()), title("[*] " + file));
  EXPECT_TRUE(window().windowTitle().contains("[*][*]"));
  EXPECT_EQ(currentSong.eventCount, 0u);
  EXPECT_FALSE(window().action(cmdSave)->isEnabled());
  EXPECT_TRUE(window().action(cmdUndo)->isEnabled());
  trigger(cmdUndo);
  EXPECT_GT(currentSong.eventCount, 0u);
}

// Closing a modified song asks; Yes saves it, No discards it, Cancel keeps the program running.
TEST_F(MainWindowTest, TransposeThroughTheEditMenuWithATypedAmount) {
  start(writeDemoSong());
  QAction* item = window().action(cmdTranspose);
  ASSERT_NE(item, nullptr);
  ASSERT_FALSE(item->associatedObjects().isEmpty());
  auto* editMenu = qobject_cast<QMenu*>(item->associatedObjects().first());
  ASSERT_NE(editMenu, nullptr);
  EXPECT_EQ(editMenu->title(), "&Edit");

  std::vector<uint8_t> keys;
  for (Event* e = currentSong.firstEvent; e; e = e->next)
    if ((e->status & 0xE0) == 0x80) keys.push_back(e->data[0]);
  ASSERT_FALSE(keys.empty());
  ModalAnswers answers;
  answers.then([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Transpose");
    auto* amount = dialog->findChild<QLineEdit*>("amount");
    ASSERT_NE(amount, nullptr);
    amount->selectAll();
    QTest::keyClicks(amount, "-7");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  trigger(cmdTranspose);
  EXPECT_EQ(answers.answered(), 1);
  size_t k = 0;
  for (Event* e = currentSong.firstEvent; e; e = e->next)
    if ((e->status & 0xE0) == 0x80) {
      EXPECT_EQ(e->data[0], keys[k++] - 7);
    }
  EXPECT_EQ(k, keys.size());
  EXPECT_TRUE(window().windowTitle().contains("[*][*]"));
}

TEST_F(MainWindowTest, ClosingAModifiedSongAsksTheSaveQuestion) {
  struct Case {
    const char* button;
    bool closes;
    bool saved;
  };
  for (Case c : {Case{"Yes", true, true}, Case{"No", true, false}, Case{"Cancel", false, false}}) {
    SCOPED_TRACE(c.button);
    std::string file = writeDemoSong(std::string(c.button) + ".mid");
    start(file);
    uint32_t events = currentSong.eventCount;
    trigger(cmdMarkAll);  // the events at the very last tick stay
    trigger(cmdDelete);
    ASSERT_LT(currentSong.eventCount, events);
    uint32_t left = currentSong.eventCount;
    QString question;
    {
      ModalAnswers answers;
      answers.then([&](QWidget* box) {
        question = messageText(box);
        clickButton(box, c.button);
      });
      EXPECT_EQ(closeMainWindow(), c.closes);
    }
    EXPECT_EQ(question, "File has changed. Save it?");
    EXPECT_EQ(window().isVisible(), !c.closes);
    Song onDisk;
    ASSERT_TRUE(loadSongFile(file, onDisk));
    EXPECT_EQ(onDisk.eventCount, c.saved ? left : events);
    stopProgram();
  }
}

TEST_F(MainWindowTest, SettingsAreWrittenAtExitAndReadAtTheNextStart) {
  start();
  window().resize(1234, 560);
  window().controlLine()->findChild<QCheckBox*>("follow")->setChecked(true);
  ASSERT_TRUE(closeMainWindow());
  {
    QSettings written(profilePath, QSettings::IniFormat);
    EXPECT_EQ(written.value("VEVODUDe/Follow").toString(), "1");
    EXPECT_FALSE(written.value("VEVODUDe/MainWindowPos").toString().isEmpty());
    EXPECT_TRUE(written.contains("VEVODUDe/Amount"));  // the edit settings
  }
  stopProgram();
  start();
  EXPECT_TRUE(window().controlLine()->followChecked());
  EXPECT_EQ(window().size(), QSize(1234, 560));
}

// Guards against the Control Line's fixed-width fields overlapping in a window narrower than
// the strip, which cut off the positions' last digits and the play position.
TEST_F(MainWindowTest, TheWindowIsNeverNarrowerThanTheControlLine) {
  start();
  int strip = window().controlLine()->minimumSizeHint().width();
  EXPECT_GE(window().width(), strip);
  window().resize(600, 400);
  EXPECT_GE(window().width(), strip);
  for (const char* name : {"markThru", "playPosition"}) {
    QWidget* field = window().controlLine()->findChild<QWidget*>(name);
    ASSERT_TRUE(field) << name;
    EXPECT_LE(field->geometry().right(), window().controlLine()->width()) << name;
  }
}

TEST_F(MainWindowTest, AboutBoxShowsItsLinesAndClosesWithOkOrEsc) {
  start();
  for (bool withEsc : {false, true}) {
    ModalAnswers answers;
    QString boxTitle;
    bool hasVersion = false;
    answers.then([&](QWidget* dialog) {
      boxTitle = dialog->windowTitle();
      for (QLabel* label : dialog->findChildren<QLabel*>())
        hasVersion |= label->text() == "VU DUVE Duzidu v.0.03";
      if (withEsc)
        QTest::keyClick(dialog, Qt::Key_Escape);
      else
        clickButton(dialog, "Ok");
    });
    trigger(cmdAbout);
    EXPECT_EQ(boxTitle, "About");
    EXPECT_TRUE(hasVersion);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
}

TEST_F(MainWindowTest, OpenAndSaveAsGoThroughTheFileChooser) {
  std::string file = writeDemoSong();
  std::string copy = path("copy.mid");
  start();
  ModalAnswers answers;
  answers
      .then([&](QWidget* chooser) {
        auto* files = qobject_cast<QFileDialog*>(chooser);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Open file");
        EXPECT_EQ(files->labelText(QFileDialog::Accept), "Open");
        EXPECT_EQ(files->nameFilters(),
                  QStringList({"MIDI files (*.mid *.MID *.midi *.kar)", "All files (*)"}));
        chooseInFileDialog(files, QString::fromStdString(file));
      })
      .then([&](QWidget* chooser) {
        auto* files = qobject_cast<QFileDialog*>(chooser);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Save as");
        // It starts in the song's folder.
        EXPECT_EQ(files->directory().absolutePath(), dir.path());
        // Typed without an extension: the song is written and named as "copy.mid".
        chooseInFileDialog(files, QString::fromStdString(copy.substr(0, copy.size() - 4)));
      });
  trigger(cmdOpen);
  EXPECT_EQ(shownTitle(window()), title(file));
  trigger(cmdSaveAs);
  EXPECT_TRUE(QFile::exists(QString::fromStdString(copy)));
  EXPECT_EQ(shownTitle(window()), title(copy));
}

TEST_F(MainWindowTest, ADroppedFileOpensAfterTheSaveQuestion) {
  std::string first = writeDemoSong("first.mid");
  std::string dropped = writeDemoSong("dropped.mid");
  start(first);
  trigger(cmdMarkAll);
  trigger(cmdDelete);
  ModalAnswers answers;
  QString question;
  answers.then([&](QWidget* box) {
    question = messageText(box);
    clickButton(box, "No");
  });
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &drop);
  QTRY_COMPARE(shownTitle(window()), title(dropped));
  EXPECT_EQ(question, "File has changed. Save it?");
  EXPECT_GT(currentSong.eventCount, 0u);
}

TEST(ListAreaHeight, IsNeverNegative) {
  EXPECT_EQ(listAreaHeight(600, 40), 560);
  EXPECT_EQ(listAreaHeight(40, 40), 0);
  EXPECT_EQ(listAreaHeight(10, 40), 0);
}

}  // namespace
}  // namespace duzidu::test
