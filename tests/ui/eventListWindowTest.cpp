#include "ui/eventListWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <sstream>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "model/smfFile.h"
#include "resources/demoSong.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "listTestHooks.h"

namespace duzidu::test {
namespace {

class EventListWindowTest : public ::testing::Test {
 protected:
  EventListWindowTest() {
    doc.setHooks(&hooks);
    hooks.doc = &doc;
    hooks.events = &window;
    window.resize(900, 12 * rowHeight() + 40);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  ~EventListWindowTest() override {
    hooks.events = nullptr;
  }

  int rowHeight() const { return QFontMetrics(window.listArea()->viewport()->font()).height(); }
  // The y of the middle of a visible row (0 is the first row under the header).
  int rowY(int row) const { return rowHeight() * (row + 1) + rowHeight() / 2; }

  void demo() {
    buildDemoSong(doc.song);
    window.songChanged();
  }
  void notes(int count) {
    for (int i = 0; i < count; i++)
      addEvent(doc.song, uint32_t(96 * i), 1, 0x90, {60 + i % 12, 90});
    readySong(doc.song);
    window.songChanged();
  }
  QWidget* area() { return window.listArea(); }

  ApplicationReady app;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListTestHooks hooks;
  EventListWindow window{doc};
};

TEST_F(EventListWindowTest, KeysMoveTheCurrentEventAndTheControlLine) {
  notes(100);
  struct Step {
    Qt::Key key;
    uint32_t row;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_PageDown, 1 + uint32_t(doc.pageRows)},
               {Qt::Key_End, 99}, {Qt::Key_Up, 98}, {Qt::Key_Home, 0}};
  for (const Step& step : steps) {
    hooks.clear();
    QTest::keyClick(area(), step.key);
    EXPECT_EQ(doc.currentRow, step.row) << step.key;
    EXPECT_EQ(doc.currentTick, 96 * step.row);
    EXPECT_EQ(hooks.count("changed position"), 1);
  }
  // The highlighted row stays on the page: after End the last row is painted.
  QTest::keyClick(area(), Qt::Key_End);
  QList<QStringList> rows = window.visibleRowTexts();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_EQ(rows.back()[0], EventListView::cellTexts(doc.song, *eventAtRow(doc, 99))[0]);
  EXPECT_EQ(window.listArea()->verticalScrollBar()->value(), 99);
}

TEST_F(EventListWindowTest, ClickSelectsTheRowUnderThePointer) {
  notes(20);
  QWidget* viewport = window.listArea()->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, rowY(3)));
  EXPECT_EQ(doc.currentRow, 3u);
  EXPECT_EQ(doc.currentTick, 3u * 96);
  // The header's bottom edge is the first row; the header itself does nothing.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, rowHeight()));
  EXPECT_EQ(doc.currentRow, 0u);
  QTest::keyClick(area(), Qt::Key_Down);
  QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, rowHeight() - 1));
  EXPECT_EQ(doc.currentRow, 1u);
}

TEST_F(EventListWindowTest, InsertAndDeleteThroughTheirKeys) {
  // Insert on an empty song: a MIDI Port event, shown as the first row.
  QTest::keyClick(area(), Qt::Key_Insert);
  ASSERT_EQ(doc.song.eventCount, 1u);
  QList<QStringList> rows = window.visibleRowTexts();
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][3], " Port");
  EXPECT_EQ(rows[0][4], "   1");

  notes(3);
  QTest::keyClick(area(), Qt::Key_End);
  QTest::keyClick(area(), Qt::Key_Delete);
  EXPECT_EQ(doc.song.eventCount, 3u);
  EXPECT_EQ(doc.currentRow, 2u);
  EXPECT_EQ(window.visibleRowTexts().size(), 3);

  // A busy song disables the items and the keys do nothing.
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(window.insertAction()->isEnabled());
  EXPECT_FALSE(window.deleteAction()->isEnabled());
  QTest::keyClick(area(), Qt::Key_Delete);
  EXPECT_EQ(doc.song.eventCount, 3u);
  releaseSong(doc);
  EXPECT_TRUE(window.deleteAction()->isEnabled());
}

// Delete of a tempo change with events after it asks first: Cancel keeps the song, No keeps the
// later note's time.
TEST_F(EventListWindowTest, DeletingATempoChangeAsksTheTempoQuestion) {
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 96, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);  // 60 bpm
  addEvent(doc.song, 192, 1, 0x90, {60, 90});
  readySong(doc.song);
  window.songChanged();
  for (QMessageBox::StandardButton button : {QMessageBox::Cancel, QMessageBox::No}) {
    QString title;
    answerDialog([&](QWidget* box) {
      title = box->windowTitle();
      if (auto* message = qobject_cast<QMessageBox*>(box)) message->button(button)->click();
    });
    QTest::keyClick(area(), Qt::Key_Home);
    QTest::keyClick(area(), Qt::Key_Down);
    window.deleteAction()->trigger();  // the key needs the window active, which the box took
    EXPECT_EQ(title, "Tempo change");
    EXPECT_EQ(doc.song.eventCount, button == QMessageBox::Cancel ? 3u : 2u);
  }
  EXPECT_EQ(doc.song.lastEvent->tick, 288u);  // 1.5 s at 120 bpm, as it sounded before
  EXPECT_FALSE(dialogTimedOut());
}

TEST_F(EventListWindowTest, TrackSelectionFiltersThePaintedRows) {
  demo();
  int all = window.visibleRowTexts().size();
  doc.song.tracks[2].flags |= trackSelected;
  doc.hooks().documentChanged(changeSelection);
  QList<QStringList> rows = window.visibleRowTexts();
  ASSERT_FALSE(rows.isEmpty());
  EXPECT_LT(rows.size(), all);
  for (const QStringList& row : rows) EXPECT_EQ(row[1], " 2");
}

TEST_F(EventListWindowTest, ScrollBarMovesTheCurrentRow) {
  notes(50);
  QScrollBar* bar = window.listArea()->verticalScrollBar();
  EXPECT_EQ(bar->maximum(), 49);
  bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(doc.currentRow, 1u);
  bar->setSliderPosition(30);
  bar->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(doc.currentRow, 30u);
  EXPECT_EQ(bar->value(), 30);

  // Empty: a sane range.
  clearSong(doc.song);
  window.songChanged();
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 0);
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(doc.currentRow, 0u);
}

TEST_F(EventListWindowTest, DoubleClickEditsTheEventInItsDialog) {
  notes(5);
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Event");
    auto* parm1 = dialog->findChild<QLineEdit*>("parm1");
    auto* parm2 = dialog->findChild<QLineEdit*>("parm2");
    auto* track = dialog->findChild<QLineEdit*>("track");
    ASSERT_TRUE(parm1 && parm2 && track);
    EXPECT_EQ(dialog->findChild<QListWidget*>("types")->currentItem()->text(), "Note On");
    EXPECT_EQ(parm1->text(), "D 6 ");
    EXPECT_EQ(parm2->text(), "90");
    // Another type reads the same bytes its own way; back to Note On.
    dialog->findChild<QListWidget*>("types")->setCurrentRow(3);
    EXPECT_EQ(parm1->text(), "62");
    dialog->findChild<QListWidget*>("types")->setCurrentRow(1);
    parm1->selectAll();
    QTest::keyClicks(parm1, "E 6");
    // A velocity the core refuses keeps the dialog open on the velocity field, saying why.
    parm2->selectAll();
    QTest::keyClicks(parm2, "200");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), parm2);
    EXPECT_TRUE(dialog->findChild<QLabel*>("refusal")->text().contains("Velocity"));
    parm2->selectAll();
    QTest::keyClicks(parm2, "101");
    // A track beyond 16 bits keeps the dialog open with the track field focused.
    track->selectAll();
    QTest::keyClicks(track, "40000");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), track);
    EXPECT_TRUE(dialog->findChild<QLabel*>("refusal")->isVisible());
    track->selectAll();
    QTest::keyClicks(track, "1");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::mouseDClick(window.listArea()->viewport(), Qt::LeftButton, {}, QPoint(50, rowY(2)));
  EXPECT_FALSE(dialogTimedOut());
  ASSERT_EQ(doc.currentRow, 2u);
  Event* edited = eventAtRow(doc, 2);
  EXPECT_EQ(edited->data()[0], 64);
  EXPECT_EQ(edited->data()[1], 101);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_EQ(window.visibleRowTexts()[2][4], EventListView::cellTexts(doc.song, *edited)[4]);
}

// A lyric in the song's encoding: shown decoded in the list and the dialog; a typed character the
// encoding cannot hold keeps the dialog open naming it, until the text may go in as UTF-8.
TEST_F(EventListWindowTest, TextsShowAndAreTypedInTheSongsEncoding) {
  // "さくら" and a line break, in Shift-JIS.
  addEvent(doc.song, 0, 1, 0xFF, {0x82, 0xB3, 0x82, 0xAD, 0x82, 0xE7, '\n'}, 0x05);
  readySong(doc.song);
  doc.song.encoding.name = "Shift-JIS";
  window.songChanged();
  QString shown = window.visibleRowTexts()[0][4];
  EXPECT_TRUE(shown == " さくら⏎" || shown == " さくら/") << shown.toStdString();

  answerDialog([](QWidget* dialog) {
    auto* parm1 = dialog->findChild<QLineEdit*>("parm1");
    auto* asUtf8 = dialog->findChild<QCheckBox*>("textAsUtf8");
    ASSERT_TRUE(parm1 && asUtf8);
    EXPECT_EQ(parm1->text(), "さくら\n");
    EXPECT_TRUE(asUtf8->isVisible());
    parm1->setText("5 €");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->findChild<QLabel*>("refusal")->text().contains("\"€\" (U+20AC)"));
    asUtf8->setChecked(true);
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::mouseDClick(window.listArea()->viewport(), Qt::LeftButton, {}, QPoint(50, rowY(0)));
  EXPECT_FALSE(dialogTimedOut());
  Event* edited = eventAtRow(doc, 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(edited->data()), edited->length), "5 €");
  EXPECT_EQ(hooks.warnings.size(), 1u);
}

// Guards against the Event dialog's type list showing its top while the edited event's type lies
// further down, out of sight.
TEST_F(EventListWindowTest, TheEventDialogsTypeListShowsTheEditedEventsType) {
  addEvent(doc.song, 0, 1, 0xFF, {'L', 'e', 'a', 'd'}, 0x03);
  addEvent(doc.song, 96, 1, 0x90, {60, 90});
  readySong(doc.song);
  window.songChanged();
  for (const char* type : {"Track Name", "Note On"}) {
    SCOPED_TRACE(type);
    answerDialog([&](QWidget* dialog) {
      auto* types = dialog->findChild<QListWidget*>("types");
      ASSERT_TRUE(types && types->currentItem());
      EXPECT_EQ(types->currentItem()->text(), type);
      QRect shown = types->viewport()->rect();
      EXPECT_TRUE(shown.contains(types->visualItemRect(types->currentItem())))
          << "item at y " << types->visualItemRect(types->currentItem()).y() << ", list "
          << shown.height() << " high";
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    eventListCommand(doc, cmdEventEdit);
    EXPECT_FALSE(dialogTimedOut());
    QTest::keyClick(area(), Qt::Key_Down);
  }
}

TEST_F(EventListWindowTest, RowsReadAsTheCommandLineListsThem) {
  TempDir dir;
  std::string path = dir.path("demo.mid");
  ASSERT_EQ(runCli(DUZIDU_CLI_PATH, {"demo", path}).exitCode, 0);
  CliResult listed = runCli(DUZIDU_CLI_PATH, {"list", path});
  ASSERT_EQ(listed.exitCode, 0);
  ASSERT_TRUE(loadSongFile(path, doc.song));
  rebuildIndex(doc.song);
  window.songChanged();

  auto line = [](const QStringList& cells) {
    const int widths[4] = {27, 5, 4, 19};
    QString text;
    for (int c = 0; c < 4; c++) text += cells[c].leftJustified(widths[c]);
    text += cells[4];
    while (text.endsWith(' ')) text.chop(1);
    return text.toStdString();
  };
  std::istringstream lines(listed.out);
  std::string expected;
  std::getline(lines, expected);
  EXPECT_EQ(line(EventListView::headerTexts()), expected);
  for (uint32_t row = 0; row < eventRowCount(doc); row++) {
    ASSERT_TRUE(std::getline(lines, expected));
    EXPECT_EQ(line(EventListView::cellTexts(doc.song, *eventAtRow(doc, row))), expected)
        << "row " << row;
  }
}

}  // namespace
}  // namespace duzidu::test
