#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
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
#include <functional>

#include "app/commands.h"
#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/document.h"
#include "model/smfFile.h"
#include "model/positionText.h"
#include "model/song.h"
#include "model/timing.h"
#include "ui/controlLinePanel.h"
#include "ui/eventListWindow.h"
#include "tracks/trackListCommands.h"
#include "ui/trackListWindow.h"
#include "ui/windowFit.h"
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
  EXPECT_EQ(doc().song.trackCount, 3);

  QStringList pulldowns;
  for (QAction* menu : window().menuBar()->actions()) pulldowns << menu->text();
  EXPECT_EQ(pulldowns, QStringList({"&File", "&Edit", "Vie&w", "&Navigate", "M&ark", "&Play",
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

  // No key at all is claimed twice between the main menu and either list's menu, which are
  // reachable at once; the lists may share keys, as only the one in front has them.
  for (QMenuBar* list : {bars[1], bars[2]}) {
    QMap<QString, QString> keys;
    for (QMenuBar* bar : {bars[0], list})
      for (QAction* pulldown : bar->actions())
        for (QAction* item : pulldown->menu()->actions())
          for (const QKeySequence& key : item->shortcuts()) {
            QString name = key.toString();
            EXPECT_FALSE(keys.contains(name)) << name.toStdString() << ": "
                                              << item->text().toStdString() << " and "
                                              << keys.value(name).toStdString();
            keys.insert(name, item->text());
          }
    for (const char* redoKey : {"Ctrl+Y", "Ctrl+Shift+Z", "Alt+Shift+Backspace"})
      EXPECT_EQ(keys.value(QKeySequence(redoKey).toString()), "Redo\tCtrl+Y") << redoKey;
  }
  EXPECT_EQ(window().action(cmdPlayStop)->shortcut(), QKeySequence(Qt::Key_Space));
  EXPECT_EQ(window().action(cmdPlayMarkedRange)->shortcut(),
            QKeySequence(Qt::SHIFT | Qt::Key_Space));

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
  EXPECT_EQ(doc().song.division, 96);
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
  EXPECT_EQ(doc().song.eventCount, 0u);
  EXPECT_FALSE(window().action(cmdSave)->isEnabled());
  EXPECT_TRUE(window().action(cmdUndo)->isEnabled());
  trigger(cmdUndo);
  EXPECT_GT(doc().song.eventCount, 0u);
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
  for (Event* e = doc().song.firstEvent; e; e = e->next())
    if ((e->status & 0xE0) == 0x80) keys.push_back(e->data()[0]);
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
  for (Event* e = doc().song.firstEvent; e; e = e->next())
    if ((e->status & 0xE0) == 0x80) {
      EXPECT_EQ(e->data()[0], keys[k++] - 7);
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
    uint32_t events = doc().song.eventCount;
    trigger(cmdMarkAll);  // the events at the very last tick stay
    trigger(cmdDelete);
    ASSERT_LT(doc().song.eventCount, events);
    uint32_t left = doc().song.eventCount;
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
  window().resize(734, 560);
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
  EXPECT_EQ(window().size(), QSize(734, 560));
}

// Guards against the Control Line's fixed-width fields overlapping in a window narrower than
// the strip, which cut off the positions' last digits and the play position, and against a window
// that could not be narrower than the one-row strip (2180 pixels at scale 2, wider than the screen).
TEST_F(MainWindowTest, TheControlLineWrapsOntoTwoRowsInANarrowWindow) {
  start();
  ControlLinePanel* line = window().controlLine();
  // A 1600x1000 screen at scale 2 is 800x500 in the window's own pixels, its frame included.
  EXPECT_LE(window().minimumSizeHint().width(), 800);
  EXPECT_LT(line->minimumSizeHint().width(), line->sizeHint().width());
  struct Case {
    int width;
    bool twoRows;
  };
  const int oneRow = line->sizeHint().width();
  for (Case c : {Case{oneRow + 50, false}, Case{oneRow - 1, true}, Case{400, true}}) {
    SCOPED_TRACE(c.width);
    window().resize(c.width, 480);
    QCoreApplication::processEvents();
    EXPECT_GE(line->width(), line->minimumSizeHint().width());
    EXPECT_EQ(line->height() > line->sizeHint().height(), c.twoRows);
    EXPECT_EQ(window().listArea()->y(), line->height());
    QRect previous;
    for (const char* name : {"play", "tempo", "position", "markFrom", "markThru", "playPosition"}) {
      QWidget* field = line->findChild<QWidget*>(name);
      ASSERT_TRUE(field) << name;
      QRect shown(field->mapTo(line, QPoint(0, 0)), field->size());
      EXPECT_TRUE(line->rect().contains(shown)) << name;
      // Each field after the one before it: to its right, or on the row below.
      if (!previous.isNull()) {
        EXPECT_TRUE(shown.left() > previous.right() || shown.top() > previous.bottom()) << name;
      }
      previous = shown;
    }
  }
}

// Guards against a saved geometry being restored as saved: 32767x32767 (a 17 GB buffer) or
// 19 pixels high.
TEST_F(MainWindowTest, ASavedGeometryIsFittedToTheScreen) {
  QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  for (QRect saved : {QRect(0, 0, 32767, 32767), QRect(-5000, 9000, 700, 19)}) {
    SCOPED_TRACE(saved.height());
    {
      QWidget placed;
      placed.setGeometry(saved);
      QSettings profile(profilePath, QSettings::IniFormat);
      profile.setValue("VEVODUDe/MainWindowPos", QString::fromLatin1(placed.saveGeometry().toBase64()));
    }
    start();
    QRect shown = window().frameGeometry();
    EXPECT_TRUE(available.contains(shown))
        << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
    EXPECT_GE(window().height(), std::min(300, available.height()));
    stopProgram();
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

TEST_F(MainWindowTest, ADroppedFileOpensInAWindowOfItsOwnBesideAModifiedSong) {
  std::string dropped = writeDemoSong("dropped.mid");
  start();
  trigger(cmdNewWindow);
  ASSERT_EQ(app->windows().size(), 2u);
  MainWindow& other = *app->windows().back();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  // On an untitled song without changes the file takes its place.
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&other, &enter);
  QDropEvent onUntitled(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&other, &onUntitled);
  for (int i = 0; i < 100 && shownTitle(other) != title(dropped); ++i) QTest::qWait(20);
  EXPECT_EQ(shownTitle(other), title(dropped));
  EXPECT_EQ(app->windows().size(), 2u);

  // On a modified song it opens beside it, without the save question.
  other.action(cmdMarkAll)->trigger();
  other.action(cmdCopy)->trigger();
  ModalAnswers answers;
  answers.then([](QWidget* dialog) { clickButton(dialog, "Ok"); });
  trigger(cmdPaste);
  ASSERT_TRUE(doc().modified);
  QDragEnterEvent enterModified(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                                Qt::NoModifier);
  QApplication::sendEvent(&window(), &enterModified);
  QDropEvent onModified(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &onModified);
  for (int i = 0; i < 100 && app->windows().size() < 3; ++i) QTest::qWait(20);
  ASSERT_EQ(app->windows().size(), 3u);
  EXPECT_EQ(app->windows().back()->document().fileName, dropped);
  EXPECT_TRUE(doc().modified);
  EXPECT_EQ(doc().fileName, "");
}

TEST_F(MainWindowTest, ADroppedFileTakesTheUntitledSongsPlace) {
  std::string dropped = writeDemoSong("dropped.mid");
  start();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window(), &drop);
  QTRY_COMPARE(shownTitle(window()), title(dropped));
  EXPECT_EQ(app->windows().size(), 1u);
  EXPECT_GT(doc().song.eventCount, 0u);
}

// Guards against a range Delete leaving the highlight on the old row number, which then held an
// event far from the Control Line's position (3:04:0090 against 4:01:0000).
TEST_F(MainWindowTest, AfterARangeDeleteTheListAndTheControlLineShowTheSameEvent) {
  start(writeDemoSong());
  trigger(cmdShowEvents);
  const uint32_t bar = 4 * 96;
  goToTick(doc(), 2 * bar);
  trigger(cmdMarkFromNow);
  goToTick(doc(), 3 * bar);
  trigger(cmdMarkThruNow);
  trigger(cmdDelete);
  Event* highlighted = eventAtRow(doc(), doc().currentRow);
  ASSERT_NE(highlighted, nullptr);
  EXPECT_EQ(highlighted->index, doc().currentEvent);
  // The first event at or after the position the Control Line shows.
  EXPECT_GE(highlighted->tick, doc().currentTick);
  if (highlighted->prev()) {
    EXPECT_LT(highlighted->prev()->tick, doc().currentTick);
  }
  char shown[positionTextSize];
  EXPECT_EQ(window().controlLine()->findChild<QLineEdit*>("position")->text(),
            formatPosition(tickToPosition(doc().song, doc().currentTick), shown));
}

// The refusal line of a dialog is shown whole, between its fields and its buttons.
void expectRefusalShownWhole(QWidget* dialog) {
  QCoreApplication::processEvents();
  auto* refusal = dialog->findChild<QLabel*>("refusal");
  auto* ok = dialog->findChild<QPushButton*>("ok");
  ASSERT_TRUE(refusal && ok);
  ASSERT_TRUE(refusal->isVisible());
  EXPECT_GE(refusal->height(), refusal->heightForWidth(refusal->width()))
      << refusal->text().toStdString();
  EXPECT_TRUE(dialog->rect().contains(refusal->geometry()));
  EXPECT_LE(refusal->geometry().bottom(), ok->geometry().top());
}

// Guards against the refusals of Transpose (amount 500) and Clone (destination 99999) being
// clipped at top and bottom: the line appeared after the dialog was laid out.
TEST_F(MainWindowTest, ADialogsRefusalIsShownWhole) {
  start(writeDemoSong());
  struct Case {
    const char* field;
    const char* typed;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"amount", "500", [&] { trigger(cmdTranspose); }},
      {"destination", "99999",
       [&] {
         window().trackList()->setFocus();
         QTest::keyClick(window().trackList()->listArea(), Qt::Key_Down);
         window().trackList()->commandAction(cmdTrackClone)->trigger();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ModalAnswers answers;
    answers.then([&](QWidget* dialog) {
      QWidget* field = dialog->findChild<QWidget*>(c.field);
      ASSERT_TRUE(field);
      auto* edit = qobject_cast<QLineEdit*>(field);
      if (!edit) edit = field->findChild<QLineEdit*>();
      ASSERT_TRUE(edit);
      edit->selectAll();
      QTest::keyClicks(edit, c.typed);
      QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
      expectRefusalShownWhole(dialog);
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    c.open();
    EXPECT_EQ(answers.answered(), 1);
  }
}

TEST(FitRect, ShrinksAndMovesIntoTheScreenAndKeepsTheSmallestUsefulSize) {
  const QRect screen(0, 0, 1280, 800);
  const QRect second(1280, 0, 800, 500);
  struct Case {
    QRect wanted;
    QSize minimum;
    QRect available;
    QRect fitted;
  } cases[] = {
      {{100, 50, 900, 600}, {}, screen, {100, 50, 900, 600}},       // fits: unchanged
      {{0, 0, 32767, 32767}, {}, screen, screen},                    // a damaged profile
      {{-5000, 9000, 700, 19}, {0, 300}, screen, {0, 500, 700, 300}},  // off screen, too low
      {{1000, 700, 600, 400}, {}, screen, {680, 400, 600, 400}},     // partly off the edge
      {{1300, 20, 1090, 640}, {620, 300}, second, {1280, 0, 800, 500}},  // the second screen
      {{10, 10, 100, 100}, {2000, 1000}, screen, {0, 0, 1280, 800}},  // minimum beyond it
  };
  for (const Case& c : cases)
    EXPECT_EQ(fitRect(c.wanted, c.minimum, c.available), c.fitted) << c.wanted.x() << "," << c.wanted.y();
}

TEST(ListAreaHeight, IsNeverNegative) {
  EXPECT_EQ(listAreaHeight(600, 40), 560);
  EXPECT_EQ(listAreaHeight(40, 40), 0);
  EXPECT_EQ(listAreaHeight(10, 40), 0);
}

}  // namespace
}  // namespace duzidu::test
