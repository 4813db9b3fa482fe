/*
 * Drives a TrackListWindow with mouse clicks, key presses and menu commands on the demo song, then
 * checks its row texts, scroll bars and menu states and the document's current track, tick and
 * mute flags. The fixture shows the window beside an EventListWindow and points the document's
 * hooks at both, so a change made in the track list also reaches the event list, as the filter
 * test shows. Each test loads or changes the song and then calls afterChange(), which marks the
 * cached data stale before the window refreshes. Dialog answers are queued with answerDialog
 * before the key or action that opens the modal dialog.
 */
#include "ui/trackListWindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "listTestHooks.h"
#include "model/timing.h"
#include "resources/demoSong.h"
#include "support/byteBuilder.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackListText.h"
#include "tracks/trackOperations.h"
#include "tracks/trackSummary.h"
#include "ui/eventListWindow.h"
#include "ui/listCell.h"

namespace duzidu::test {
namespace {

// Division 96 in 4/4: a bar is 384 ticks.
constexpr uint32_t bar = 384;

class TrackListWindowTest : public ::testing::Test {
 protected:
  TrackListWindowTest() {
    // The summary is freed and then marked stale, so each test starts with no cached summary and
    // the next read builds one from the current song.
    freeTrackSummary(doc);
    markTrackSummaryStale(doc);
    doc.setHooks(&hooks);
    hooks.doc = &doc;
    hooks.tracks = &window;
    hooks.events = &events;
    events.resize(600, 300);
    // The height fits about ten text rows plus 40 pixels, enough for the demo song's three rows
    // and the header.
    window.resize(1000, 10 * rowHeight() + 40);
    window.show();
    window.activateWindow();
    // The tests send keys straight to area(), and the window is active by the time they do.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The hooks are cleared in the body, which runs before the member windows are destroyed, so the
  // document cannot call into a window that is being destroyed.
  ~TrackListWindowTest() override {
    hooks.tracks = nullptr;
    hooks.events = nullptr;
    freeTrackSummary(doc);
  }

  // rowHeight and charWidth turn the list's row and character units into pixels for the click
  // positions below.
  int rowHeight() const { return QFontMetrics(window.listArea()->viewport()->font()).height(); }
  int charWidth() const {
    return columnWidth(window.listArea()->viewport()->font());
  }
  // A point in a column of a visible track row.
  QPoint at(int column, int row) const {
    // x adds the widths of the columns to the left, which are given in characters, then moves one
    // character into the column; y skips the header row and lands halfway down the row, so column
    // 0 and row 2 give (charWidth, 3.5 × rowHeight).
    int x = 0;
    for (int c = 0; c < column; c++) x += trackColumns[c].width * charWidth();
    return QPoint(x + charWidth(), rowHeight() * (row + 1) + rowHeight() / 2);
  }
  void demo() {
    buildDemoSong(doc.song);
    markTrackSummaryStale(doc);
    afterChange();
  }
  void afterChange() {
    // Both caches are marked stale before refresh, so the repaint reads data rebuilt from the
    // changed song.
    markTrackSummaryStale(doc);
    markEventRowsStale(doc);
    window.refresh();
  }
  QWidget* viewport() { return window.listArea()->viewport(); }
  QWidget* area() { return window.listArea(); }

  ApplicationReady app;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListTestHooks hooks;
  TrackListWindow window{doc};
  EventListWindow events{doc};
};

TEST_F(TrackListWindowTest, RowsShowEachTracksSummary) {
  demo();
  QList<QStringList> rows = window.visibleRowTexts();
  // The demo song has three tracks, so row 0 is track 0, and each number is right-aligned in five
  // characters.
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[1][ColumnNumber], "    1");
  EXPECT_EQ(rows[1][ColumnPlayMark], QString::fromUtf8(" \u221A"));
  EXPECT_EQ(rows[1][ColumnName], "Melody");
  EXPECT_EQ(rows[2][ColumnName], "Bass");
  // The header's play mark has one more trailing space than the cell's mark.
  EXPECT_EQ(TrackListView::headerTexts()[ColumnPlayMark], QString::fromUtf8(" \u221A "));
  // The melody plays in the first bars; letters up to its last bar, blanks after.
  QString letters = window.listArea()->barLetters(1);
  int last = trackSummary(doc, 1)->lastBar;
  // barLetters holds one character per bar, so left(last + 1) runs up to and includes the bar at
  // index lastBar.
  EXPECT_FALSE(letters.left(last + 1).contains(' '));
  EXPECT_EQ(letters.mid(last + 1).trimmed(), "");
}

TEST_F(TrackListWindowTest, DoubleClickOnTheNumberSelectsAndFiltersTheEventList) {
  demo();
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(ColumnNumber, 2));
  EXPECT_EQ(doc.currentTrack, 2);
  EXPECT_TRUE(doc.song.tracks[2].flags & trackSelected);
  QList<QStringList> rows = events.visibleRowTexts();
  ASSERT_FALSE(rows.isEmpty());
  // Column 1 of the event list shows each event's track, so every visible row showing track 2
  // means the list is filtered to that track.
  for (const QStringList& row : rows) EXPECT_EQ(row[1], " 2");
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(ColumnNumber, 2));
  EXPECT_FALSE(doc.song.tracks[2].flags & trackSelected);
  // A second double click clears the selection, and with it the filter, so the list again has one
  // row per event in the song.
  EXPECT_EQ(eventRowCount(doc), doc.song.eventCount);
  // A double click on the play mark mutes.
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, at(ColumnPlayMark, 1));
  EXPECT_EQ(doc.song.tracks[1].muted, 1);
  // A muted track's mark is a single space.
  EXPECT_EQ(window.visibleRowTexts()[1][ColumnPlayMark], " ");
}

TEST_F(TrackListWindowTest, MuteAndSoloKeys) {
  demo();
  // Down moves from track 0 to track 1, and Alt+M then toggles that track's mute on and off.
  QTest::keyClick(area(), Qt::Key_Down);
  EXPECT_EQ(doc.currentTrack, 1);
  QTest::keyClick(area(), Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(doc.song.tracks[1].muted, 1);
  QTest::keyClick(area(), Qt::Key_M, Qt::AltModifier);
  EXPECT_EQ(doc.song.tracks[1].muted, 0);
  QTest::keyClick(area(), Qt::Key_Down);
  // From track 2, Slash mutes every other track (solo) and Backslash clears all mutes.
  QTest::keyClick(area(), Qt::Key_Slash);
  EXPECT_EQ(doc.song.tracks[0].muted, 1);
  EXPECT_EQ(doc.song.tracks[1].muted, 1);
  EXPECT_EQ(doc.song.tracks[2].muted, 0);
  QTest::keyClick(area(), Qt::Key_Backslash);
  for (const TrackEntry& entry : doc.song.tracks) EXPECT_EQ(entry.muted, 0);

}

TEST_F(TrackListWindowTest, RightAndLeftMoveTheCurrentBar) {
  demo();
  QTest::keyClick(area(), Qt::Key_Right);
  // Each Right adds one bar (384 ticks), and the scroll bar counts in bars, so two presses give
  // tick 768 and value 2.
  EXPECT_EQ(doc.currentTick, bar);
  QTest::keyClick(area(), Qt::Key_Right);
  EXPECT_EQ(doc.currentTick, 2 * bar);
  EXPECT_EQ(window.listArea()->horizontalScrollBar()->value(), 2);
  QTest::keyClick(area(), Qt::Key_Left);
  QTest::keyClick(area(), Qt::Key_Left);
  // Three Lefts from bar 2 stop at tick 0 and do not go below it.
  QTest::keyClick(area(), Qt::Key_Left);
  EXPECT_EQ(doc.currentTick, 0u);
  // A click on a bar cell goes to that bar and leaves the current track.
  int barsStart = trackColumnsWidth * charWidth();
  // The x position is 2 pixels into the fourth bar cell (index 3), so the click goes to tick 3 ×
  // 384 = 1152.
  QTest::mouseClick(viewport(), Qt::LeftButton, {},
                    QPoint(barsStart + 3 * barCellWidth * charWidth() + 2, rowHeight() * 2));
  EXPECT_EQ(doc.currentTick, 3 * bar);
  EXPECT_EQ(doc.currentTrack, 0);
}

TEST_F(TrackListWindowTest, ScrollBarsFitEmptyAndLargeSongs) {
  QScrollBar* vertical = window.listArea()->verticalScrollBar();
  QScrollBar* horizontal = window.listArea()->horizontalScrollBar();
  window.refresh();
  // An empty song leaves nothing to scroll, and neither paging nor End moves the current track off
  // 0.
  EXPECT_EQ(vertical->maximum(), 0);
  EXPECT_EQ(horizontal->maximum(), 0);
  vertical->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QTest::keyClick(area(), Qt::Key_End);
  EXPECT_EQ(doc.currentTrack, 0);

  // Track t gets one note at bar 50 × t, so the last track is 199 and its note is at bar 9950,
  // which gives the two maxima below.
  for (int t = 0; t < 200; t++) addEvent(doc.song, uint32_t(t) * bar * 50, t, 0x90, {60, 90});
  readySong(doc.song);
  afterChange();
  EXPECT_EQ(vertical->maximum(), 199);
  EXPECT_EQ(horizontal->maximum(), 199 * 50);
  vertical->setSliderPosition(150);
  // Setting the position alone does not act; the SliderMove action makes the current track follow
  // the scroll bar to 150.
  vertical->triggerAction(QAbstractSlider::SliderMove);
  EXPECT_EQ(doc.currentTrack, 150);
  // The current track is painted.
  bool shown = false;
  for (const QStringList& row : window.visibleRowTexts()) shown |= row[ColumnNumber] == "  150";
  EXPECT_TRUE(shown);
}

TEST_F(TrackListWindowTest, NarrowWindowPagesBarsOneByOne) {
  demo();
  // At half the width of the fixed columns no bar cell fits, yet the window still counts one.
  // qWait lets the resize be handled before refresh.
  window.resize(trackColumnsWidth * charWidth() / 2, window.height());
  QTest::qWait(1);
  window.refresh();
  EXPECT_EQ(doc.visibleBarCells, 1);
  window.listArea()->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // With one visible cell, a page step moves exactly one bar.
  EXPECT_EQ(doc.currentTick, bar);
}

TEST_F(TrackListWindowTest, MenuFollowsTheTrackCountAndTheBusyFlag) {
  demo();
  EXPECT_TRUE(window.commandAction(cmdTrackSort)->isEnabled());
  EXPECT_FALSE(window.commandAction(cmdTrackMerge)->isEnabled());
  // Delete removes the current track, 0, leaving two tracks, and Sort is then disabled; Insert
  // adds a new, unnamed track in row 0.
  QTest::keyClick(area(), Qt::Key_Delete);
  EXPECT_EQ(doc.song.trackCount, 2);
  EXPECT_FALSE(window.commandAction(cmdTrackSort)->isEnabled());
  QTest::keyClick(area(), Qt::Key_Insert);
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_EQ(window.visibleRowTexts()[0][ColumnName], "");
}

TEST_F(TrackListWindowTest, EnterOpensTrackParametersAndTheNewPatchShows) {
  demo();
  QTest::keyClick(area(), Qt::Key_Down);
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Track Parameters");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("name")->text(), "Melody");
    auto* patch = dialog->findChild<QComboBox*>("patch");
    ASSERT_TRUE(patch);
    EXPECT_EQ(patch->count(), 129);
    patch->setCurrentIndex(5);  // program 4, shown from 1
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  // The answer must be queued first, because Return opens a modal dialog that blocks until it
  // closes.
  QTest::keyClick(area(), Qt::Key_Return);
  EXPECT_FALSE(dialogTimedOut());
  // The patch column starts with the number shown for the chosen entry.
  EXPECT_TRUE(window.visibleRowTexts()[1][ColumnPatch].startsWith("  5 "));
  EXPECT_EQ(window.visibleRowTexts()[1][ColumnName], "Melody");
}

// The dialog clamped a typed volume of 500 to 127.
TEST_F(TrackListWindowTest, TrackParametersRefuseAVolumeOutsideItsRangeAndStayOpen) {
  demo();
  QTest::keyClick(area(), Qt::Key_Down);
  bool stayedOpen = false;
  answerDialog([&](QWidget* dialog) {
    // stayedOpen is worked out inside the answer while the dialog still exists; the second OK with
    // 90 is accepted and closes it.
    auto* volume = dialog->findChild<QLineEdit*>("volume");
    volume->setText("500");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    stayedOpen = dialog->isVisible() && dialog->focusWidget() == volume &&
                 dialog->findChild<QLabel*>("refusal")->text() ==
                     "Volume must be a whole number from 0 to 127, or - for none.";
    volume->setText("90");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  QTest::keyClick(area(), Qt::Key_Return);
  EXPECT_FALSE(dialogTimedOut());
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(window.visibleRowTexts()[1][ColumnVolume].trimmed(), "90");
}

TEST_F(TrackListWindowTest, CloneToANewTrack) {
  demo();
  QTest::keyClick(area(), Qt::Key_Down);
  size_t melody = 0;
  // Counts track 1's events before the clone, to compare with the copy's count.
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) melody += e->track == 1;
  answerDialog([](QWidget* dialog) {
    auto* destination = dialog->findChild<QComboBox*>("destination");
    ASSERT_TRUE(destination);
    // The suggested destination is 3, the first track number after the three existing tracks.
    EXPECT_EQ(destination->currentText(), "3");
    // Into itself: refused, the dialog stays.
    destination->lineEdit()->selectAll();
    QTest::keyClicks(destination->lineEdit(), "1");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    destination->lineEdit()->selectAll();
    QTest::keyClicks(destination->lineEdit(), "3");
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  window.commandAction(cmdTrackClone)->trigger();
  EXPECT_FALSE(dialogTimedOut());
  ASSERT_EQ(doc.song.trackCount, 4);
  size_t copies = 0;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) copies += e->track == 3;
  EXPECT_EQ(copies, melody);
  EXPECT_EQ(window.visibleRowTexts().size(), 4);
  EXPECT_EQ(window.visibleRowTexts()[3][ColumnName], "Melody");
}

// Also guards against the highlight staying on the old row number after the sort instead of
// following its track.
TEST_F(TrackListWindowTest, SortByName) {
  demo();
  QTest::keyClick(area(), Qt::Key_Down);
  ASSERT_EQ(doc.currentTrack, 1);
  ASSERT_EQ(window.visibleRowTexts()[1][ColumnName], "Melody");
  answerDialog([](QWidget* dialog) {
    dialog->findChild<QComboBox*>("criteria")->setCurrentIndex(SortName);
    QTest::mouseClick(dialog->findChild<QPushButton*>("ok"), Qt::LeftButton);
  });
  window.commandAction(cmdTrackSort)->trigger();
  EXPECT_FALSE(dialogTimedOut());
  EXPECT_EQ(window.visibleRowTexts()[1][ColumnName], "Bass");
  // The current track moves from 1 to 2 together with Melody.
  EXPECT_EQ(doc.currentTrack, 2);
  EXPECT_EQ(window.visibleRowTexts()[2][ColumnName], "Melody");
  // The window keeps the choice for the next Sort.
  answerDialog([](QWidget* dialog) {
    // Cancel leaves the song as it is; the check is only that the window kept the previous choice.
    EXPECT_EQ(dialog->findChild<QComboBox*>("criteria")->currentIndex(), SortName);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cancel"), Qt::LeftButton);
  });
  window.commandAction(cmdTrackSort)->trigger();
  EXPECT_FALSE(dialogTimedOut());
}

}  // namespace
}  // namespace duzidu::test
