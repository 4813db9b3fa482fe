// The Control Line, the Header panel and the External Player dialog driven as a user would.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>

#include "app/commands.h"
#include "app/eventListCommands.h"
#include "app/fileCommands.h"
#include "document/appState.h"
#include "document/document.h"
#include "document/editBracket.h"
#include "model/positionText.h"
#include "model/textEncoding.h"
#include "model/timing.h"
#include "playback/externalPlayer.h"
#include "playback/player.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "ui/controlLinePanel.h"
#include "ui/eventListWindow.h"
#include "ui/fileMenu.h"
#include "ui/headerPanelWindow.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

using PanelsTest = UiFixture;

QString positionAt(Document& doc, uint32_t tick) {
  char buffer[positionTextSize];
  return formatPosition(tickToPosition(doc.song, tick), buffer);
}

QLineEdit* field(MainWindow& window, const char* name) {
  auto* found = child<QLineEdit>(window.controlLine(), name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void leave(QWidget* widget) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(widget, &out);
}

TEST_F(PanelsTest, TypingATimeMovesTheCursorAndLeavingTheFieldShowsItsCanonicalText) {
  start(writeDemoSong());
  QLineEdit* time = field(window(), "time");
  time->clear();
  QTest::keyClicks(time, "0:01.5");
  uint32_t target = msToTick(doc().song, 1500);
  EXPECT_EQ(doc().currentTick, target);
  EXPECT_EQ(time->text(), "0:01.5");
  EXPECT_EQ(field(window(), "position")->text(), positionAt(doc(), target));

  leave(time);
  EXPECT_EQ(time->text(), "00:00:01.500");

  // The tempo field reads what is typed and changes nothing; leaving it shows the tempo again.
  QLineEdit* tempo = field(window(), "tempo");
  QString shown = tempo->text();
  QTest::keyClicks(tempo, "9");
  EXPECT_EQ(doc().currentTick, target);
  leave(tempo);
  EXPECT_EQ(tempo->text(), shown);
}

TEST_F(PanelsTest, MarkCommandsShowTheRangeOnTheControlLine) {
  start(writeDemoSong());
  QLineEdit* from = field(window(), "markFrom");
  QLineEdit* thru = field(window(), "markThru");
  uint32_t last = doc().song.lastEvent->tick;
  trigger(cmdMarkAll);
  EXPECT_EQ(from->text(), positionAt(doc(), 0));
  EXPECT_EQ(thru->text(), positionAt(doc(), last));
  trigger(cmdNextBar);
  trigger(cmdMarkFromNow);
  EXPECT_EQ(from->text(), "   2:01:0000");
  trigger(cmdMarkNone);
  EXPECT_EQ(from->text(), positionAt(doc(), 0));
  EXPECT_EQ(thru->text(), positionAt(doc(), 0));
}

TEST_F(PanelsTest, HeaderPanelAppliesADividerAndResetDiscardsTyping) {
  start(writeDemoSong());
  trigger(cmdShowHeader);
  HeaderPanelWindow* panel = window().headerPanel();
  EXPECT_TRUE(panel->isVisible());
  auto* divider = child<QLineEdit>(panel, "divider");
  auto* apply = child<QPushButton>(panel, "apply");
  ASSERT_TRUE(divider && apply);
  EXPECT_EQ(divider->text(), "96");
  EXPECT_EQ(child<QLabel>(panel, "tracks")->text(), "3");
  uint32_t last = doc().song.lastEvent->tick;

  divider->setText("192");
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(doc().song.division, 192);
  EXPECT_EQ(doc().song.lastEvent->tick, 2 * last);
  EXPECT_EQ(divider->text(), "192");
  EXPECT_TRUE(window().windowTitle().contains("[*]"));

  divider->setText("500");
  QTest::mouseClick(child<QPushButton>(panel, "reset"), Qt::LeftButton);
  EXPECT_EQ(divider->text(), "192");
  EXPECT_EQ(doc().song.division, 192);

  // Type 0 makes one track of three.
  child<QRadioButton>(panel, "type0")->setChecked(true);
  QTest::mouseClick(apply, Qt::LeftButton);
  EXPECT_EQ(doc().song.format, 0);
  EXPECT_EQ(child<QLabel>(panel, "tracks")->text(), "1");

  // Apply follows the edit lock.
  ASSERT_TRUE(acquireSong(doc()));
  EXPECT_FALSE(apply->isEnabled());
  releaseSong(doc());
  EXPECT_TRUE(apply->isEnabled());
}

TEST_F(PanelsTest, HeaderPanelListsTheFileProblemsInPlainWords) {
  std::string clean = writeDemoSong();
  std::string broken = path("broken.mid");
  // The second track starts with a data byte where its first status byte belongs.
  test::writeFile(broken, ByteBuilder()
                              .header(1, 2, 96)
                              .track(ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00}))
                              .track(ev({0x00, 0x3C, 0x64}))
                              .data());
  // The second track stops at its flaw, which the program says once after the load.
  ModalAnswers answers;
  answers.then([](QWidget* box) { clickButton(box, "OK"); });
  start(broken);
  auto* problems = child<QLabel>(window().headerPanel(), "problems");
  EXPECT_TRUE(problems->text().contains("Running status used without a preceding status byte"))
      << problems->text().toStdString();
  stopProgram();
  start(clean);
  EXPECT_EQ(child<QLabel>(window().headerPanel(), "problems")->text(), "No problems found.");
}

// Guards against the open Header panel keeping its size when a file with several problems is
// loaded, so the list of problems squeezed the format buttons.
TEST_F(PanelsTest, TheOpenHeaderPanelGrowsForTheProblemsOfANewFile) {
  std::string broken = path("problems.mid");
  // A format 0 header counting three tracks over two, running status without a status, a tempo
  // of two bytes and a time signature of three.
  test::writeFile(broken, ByteBuilder()
                              .header(0, 3, 96)
                              .track(ev({0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x00, 0xFF, 0x58,
                                         0x03, 0x04, 0x02, 0x18}))
                              .track(ev({0x00, 0x3C, 0x64}))
                              .data());
  start();  // untitled and unchanged: the file takes its place in this window
  trigger(cmdShowHeader);
  HeaderPanelWindow* panel = window().headerPanel();
  ASSERT_TRUE(panel->isVisible());
  ModalAnswers answers;
  answers.then([](QWidget* box) { clickButton(box, "OK"); });
  openNamedFile(doc(), windowFileAsks(window()), broken);
  QCoreApplication::processEvents();
  auto* problems = child<QLabel>(panel, "problems");
  ASSERT_GE(problems->text().count('\n'), 3) << problems->text().toStdString();
  EXPECT_GE(problems->height(), problems->heightForWidth(problems->width()));
  EXPECT_TRUE(panel->rect().contains(problems->geometry()));
  auto* format = child<QRadioButton>(panel, "type0")->parentWidget();
  EXPECT_GE(format->height(), format->minimumSizeHint().height());
}

// A song whose texts disagree: the panel says detection is uncertain, and the choice made there
// shows the texts in another encoding at once and, made the default, for the songs opened later.
TEST_F(PanelsTest, HeaderPanelShowsAndChoosesTheTextEncoding) {
  auto in = [](const char* text, const char* encoding) {
    std::string bytes = encodeText(text, encoding).bytes;
    return ByteBuilder().bytes({0x00, 0xFF, 0x01}).varLen(uint32_t(bytes.size())).text(bytes).data();
  };
  std::string mixed = path("mixed.mid");
  test::writeFile(mixed, ByteBuilder()
                             .header(0, 1, 96)
                             .track(ByteBuilder()
                                        .append(in("Подмосковные вечера", "Windows-1251"))
                                        .append(in("Калинка, калинка моя", "Windows-1251"))
                                        .append(in("Ой, мороз, мороз", "Windows-1251"))
                                        .append(in("さくら さくら", "Shift-JIS"))
                                        .data())
                             .data());
  start(mixed);
  trigger(cmdShowHeader);
  HeaderPanelWindow* panel = window().headerPanel();
  auto* choice = child<QComboBox>(panel, "textEncoding");
  auto* status = child<QLabel>(panel, "textEncodingStatus");
  ASSERT_TRUE(choice && status);
  EXPECT_EQ(choice->currentText(), "Automatic (Windows-1251)");
  EXPECT_TRUE(status->text().contains("uncertain")) << status->text().toStdString();
  auto shown = [this](uint32_t row) {
    return EventListView::cellTexts(doc().song, *eventAtRow(doc(), row))[4];
  };
  EXPECT_EQ(shown(0), " Подмосковные вечера");

  int shiftJis = choice->findText("Shift-JIS");
  ASSERT_GT(shiftJis, 0);
  emit choice->activated(shiftJis);
  EXPECT_EQ(doc().song.encoding.name, "Shift-JIS");
  EXPECT_FALSE(doc().modified);  // how the bytes read is no edit
  EXPECT_EQ(shown(3), " さくら さくら");
  EXPECT_EQ(choice->currentText(), "Shift-JIS");

  clickButton(panel, "Make default");
  stopProgram();
  start(mixed);
  EXPECT_EQ(doc().song.encoding.name, "Shift-JIS");
  EXPECT_TRUE(doc().song.encoding.chosen);
  EXPECT_EQ(doc().song.encoding.detected, "Windows-1251");
}

// Guards against Play greyed for want of a MIDI output without a word of why.
TEST_F(PanelsTest, PlayGreyedForWantOfAnOutputSaysWhy) {
  start(writeDemoSong());
  auto* play = child<QPushButton>(window().controlLine(), "play");
  doc().player().rtmidiReady = false;  // as on a machine without any MIDI output
  trigger(cmdDelete);
  EXPECT_FALSE(play->isEnabled());
  EXPECT_EQ(play->toolTip(),
            "No MIDI output: start a MIDI server or set up the built-in synthesizer");
  // With something to play through, Play needs no hint: enabled, or greyed for an empty song.
  doc().player().useExtPlayer = true;
  trigger(cmdUndo);
  EXPECT_TRUE(play->isEnabled());
  EXPECT_TRUE(play->toolTip().isEmpty());
  ModalAnswers answers;
  answers.then([](QWidget* question) { clickButton(question, "No"); });
  trigger(cmdNew);
  EXPECT_FALSE(play->isEnabled());
  EXPECT_TRUE(play->toolTip().isEmpty());
}

TEST_F(PanelsTest, ExternalPlayerDialogStoresItsValuesOnOkOnly) {
  start();
  std::string program = writeDemoSong("player");
  ModalAnswers answers;
  answers
      .then([&](QWidget* dialog) {
        child<QCheckBox>(dialog, "use")->setChecked(true);
        child<QLineEdit>(dialog, "adjust")->setText("250");
        clickButton(dialog, "Browse");  // the chooser below answers; then Ok
        EXPECT_EQ(child<QLineEdit>(dialog, "name")->text().toStdString(), program);
        clickButton(dialog, "Ok");
      })
      .then([&](QWidget* chooser) {
        auto* files = qobject_cast<QFileDialog*>(chooser);
        ASSERT_NE(files, nullptr);
        EXPECT_EQ(files->windowTitle(), "Select external player");
        EXPECT_EQ(files->nameFilters(), QStringList{"All files (*)"});
        chooseInFileDialog(files, QString::fromStdString(program));
      })
      .then([&](QWidget* dialog) {
        // Cancel keeps what Ok stored.
        EXPECT_TRUE(child<QCheckBox>(dialog, "use")->isChecked());
        child<QCheckBox>(dialog, "use")->setChecked(false);
        clickButton(dialog, "Cancel");
      });
  trigger(cmdExternalPlayer);
  EXPECT_TRUE(doc().player().useExtPlayer);
  EXPECT_EQ(doc().player().external.extPlayerName, program);
  EXPECT_EQ(doc().player().external.extPlayerAdjust, 250);
  trigger(cmdExternalPlayer);
  EXPECT_TRUE(doc().player().useExtPlayer);

  // They are settings: written at exit.
  ASSERT_TRUE(closeMainWindow());
  QSettings written(profilePath, QSettings::IniFormat);
  EXPECT_EQ(written.value("ZQMIDI/UseExtPlayer").toString(), "1");
  EXPECT_EQ(written.value("ZQMIDI/ExtPlayerName").toString().toStdString(), program);
  EXPECT_EQ(written.value("ZQMIDI/ExtPlayerAdjust").toString(), "250");
}

}  // namespace
}  // namespace duzidu::test
