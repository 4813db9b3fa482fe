// The marked range in the two lists: shaded where it lies, made with the pointer and the keys,
// and the wheel scrolls without moving the current event.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>
#include <cstdlib>

#include "app/commands.h"
#include "app/eventListCommands.h"
#include "listTestHooks.h"
#include "platform/commandIds.h"
#include "resources/demoSong.h"
#include "support/byteBuilder.h"
#include "tracks/trackListText.h"
#include "tracks/trackSummary.h"
#include "ui/eventListWindow.h"
#include "ui/listCell.h"
#include "ui/markShade.h"
#include "ui/trackListWindow.h"

namespace duzidu::test {
namespace {

constexpr uint32_t bar = 384;  // division 96 in 4/4

class ListMarksTest : public ::testing::Test {
 protected:
  ListMarksTest() {
    freeTrackSummary(doc);
    markTrackSummaryStale(doc);
    doc.setHooks(&hooks);
    hooks.doc = &doc;
    hooks.events = &events;
    hooks.tracks = &tracks;
    events.resize(900, 12 * rowHeight() + 40);
    tracks.resize(1000, 10 * rowHeight() + 40);
    events.show();
    tracks.show();
  }
  ~ListMarksTest() override {
    hooks.events = nullptr;
    hooks.tracks = nullptr;
    freeTrackSummary(doc);
  }

  int rowHeight() const { return QFontMetrics(events.listArea()->viewport()->font()).height(); }
  // The y of the middle of a visible event row (0 is the first row under the header).
  int rowY(int row) const { return rowHeight() * (row + 1) + rowHeight() / 2; }
  // A note every beat, on track 1.
  void notes(int count) {
    for (int i = 0; i < count; i++)
      addEvent(doc.song, uint32_t(96 * i), 1, 0x90, {60 + i % 12, 90});
    readySong(doc.song);
    markTrackSummaryStale(doc);
    hooks.documentChanged(changeSong);
  }
  QWidget* eventArea() { return events.listArea(); }
  QWidget* eventViewport() { return events.listArea()->viewport(); }
  QWidget* trackViewport() { return tracks.listArea()->viewport(); }
  // The background of an event row, at the right end where no text reaches.
  QColor rowColour(int row) {
    QImage image = eventViewport()->grab().toImage();
    return image.pixelColor(image.width() - 3, rowY(row));
  }
  int barX(int barIndex) const {
    int cell = barCellWidth * columnWidth(tracks.listArea()->viewport()->font());
    return trackColumnsWidth * columnWidth(tracks.listArea()->viewport()->font()) +
           barIndex * cell + cell / 2;
  }
  // A bar's colour below the track rows, and on the ruler's lowest line.
  QColor barColour(int barIndex) {
    QImage image = trackViewport()->grab().toImage();
    return image.pixelColor(barX(barIndex), rowHeight() * 8);
  }
  QColor rulerColour(int barIndex) {
    QImage image = trackViewport()->grab().toImage();
    return image.pixelColor(barX(barIndex), rowHeight() - 1);
  }
  void sendWheel(QWidget* target, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }
  void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
    QMouseEvent event(type, point, trackViewport()->mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, {});
    QApplication::sendEvent(trackViewport(), &event);
  }

  ApplicationReady app;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListTestHooks hooks;
  EventListWindow events{doc};
  TrackListWindow tracks{doc};
  const QColor base = events.palette().color(QPalette::Base);
  const QColor shade = markShade(events.palette());
};

TEST_F(ListMarksTest, ShadingFollowsMarkFromAndThruInBothLists) {
  notes(40);  // ten bars
  ASSERT_NE(shade, base);
  for (int row = 1; row < 10; ++row) EXPECT_EQ(rowColour(row), base) << "nothing marked";
  EXPECT_EQ(barColour(2), base);

  // From the third event through the sixth (the range ends before the seventh's tick).
  eventSelectRow(doc, 2);
  dispatchCommand(doc, cmdMarkFromNow);
  eventSelectRow(doc, 6);
  dispatchCommand(doc, cmdMarkThruNow);
  eventSelectRow(doc, 0);
  hooks.documentChanged(changePosition);
  for (int row = 1; row < 10; ++row)
    EXPECT_EQ(rowColour(row), row >= 2 && row < 6 ? shade : base) << "row " << row;
  // Ticks 192 to 575: bars 0 and 1 (counted from 0), with their band on the ruler.
  EXPECT_EQ(barColour(0), tracks.palette().color(QPalette::Highlight)) << "the current bar";
  EXPECT_EQ(barColour(1), shade);
  EXPECT_EQ(barColour(2), base);
  EXPECT_EQ(rulerColour(1), markBand(tracks.palette()));
  EXPECT_EQ(rulerColour(3), base);

  dispatchCommand(doc, cmdMarkNone);
  EXPECT_EQ(rowColour(3), base);
  EXPECT_EQ(barColour(1), base);
}

// The shade lies between the base and the highlight, so the normal text keeps most of its
// contrast on it, in a light palette and in a dark one.
TEST(MarkShade, TextStaysReadableOnItInLightAndDarkPalettes) {
  struct Case {
    const char* name;
    QColor text, base, highlight;
  };
  const Case cases[] = {{"light", Qt::black, Qt::white, QColor(48, 140, 198)},
                        {"dark", Qt::white, QColor(30, 30, 30), QColor(42, 130, 218)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QPalette palette;
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::Highlight, c.highlight);
    const QColor shade = markShade(palette);
    EXPECT_NE(shade, c.base);
    EXPECT_GE(std::abs(c.text.lightness() - shade.lightness()),
              2 * std::abs(c.text.lightness() - c.base.lightness()) / 3);
    EXPECT_EQ(markBand(palette), c.highlight);
  }
}

TEST_F(ListMarksTest, ShiftMovesAndTheRightClickMenuMarkFromTheCurrentEvent) {
  notes(20);
  eventSelectRow(doc, 2);
  for (int i = 0; i < 3; ++i) QTest::keyClick(eventArea(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(doc.currentRow, 5u);
  EXPECT_EQ(doc.markFrom, 2 * 96u);
  EXPECT_EQ(doc.markThru, 5 * 96u + 1) << "the event reached is marked too";
  // Shift+click extends from where the extending began, also backwards.
  QTest::mouseClick(eventViewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(50, rowY(0)));
  EXPECT_EQ(doc.currentRow, 0u);
  EXPECT_EQ(doc.markFrom, 0u);
  EXPECT_EQ(doc.markThru, 2 * 96u + 1);
  // A move without Shift leaves the marks; the next Shift move starts from the new event.
  QTest::keyClick(eventArea(), Qt::Key_Down);
  QTest::keyClick(eventArea(), Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(doc.markFrom, 96u);
  EXPECT_EQ(doc.markThru, 2 * 96u + 1);

  std::unique_ptr<QMenu> menu = events.listArea()->markMenuAt(QPoint(50, rowY(7)));
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->actions().size(), 2);
  menu->actions()[0]->trigger();
  EXPECT_EQ(doc.markFrom, 7 * 96u);
  menu = events.listArea()->markMenuAt(QPoint(50, rowY(11)));
  menu->actions()[1]->trigger();
  EXPECT_EQ(doc.markThru, 11 * 96u + 1);
  EXPECT_EQ(rowColour(9), shade);
  EXPECT_FALSE(events.listArea()->markMenuAt(QPoint(50, rowHeight() / 2))) << "the header";
  EXPECT_EQ(doc.currentRow, 2u) << "the menu does not move the current event";

  // The track list's menu marks whole bars.
  menu = tracks.listArea()->markMenuAt(QPoint(barX(1), rowHeight() * 2));
  ASSERT_TRUE(menu);
  menu->actions()[0]->trigger();
  menu = tracks.listArea()->markMenuAt(QPoint(barX(3), rowHeight() * 2));
  menu->actions()[1]->trigger();
  EXPECT_EQ(doc.markFrom, bar);
  EXPECT_EQ(doc.markThru, 4 * bar);
  EXPECT_FALSE(tracks.listArea()->markMenuAt(QPoint(5, rowHeight() * 2))) << "a track's values";
}

TEST_F(ListMarksTest, DragOnTheBarRulerMarksWholeBars) {
  buildDemoSong(doc.song);
  markTrackSummaryStale(doc);
  hooks.documentChanged(changeSong);
  const int y = rowHeight() / 2;
  mouse(QEvent::MouseButtonPress, QPoint(barX(4), y), Qt::LeftButton);
  EXPECT_EQ(doc.currentTick, 4 * bar) << "the press moves the position as a click does";
  EXPECT_EQ(doc.markThru, 0u) << "no mark before the pointer leaves the bar";
  mouse(QEvent::MouseMove, QPoint(barX(2), y), Qt::LeftButton);
  mouse(QEvent::MouseMove, QPoint(barX(1), y), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, QPoint(barX(1), y), Qt::NoButton);
  EXPECT_EQ(doc.markFrom, bar);
  EXPECT_EQ(doc.markThru, 5 * bar);
  EXPECT_EQ(barColour(2), shade);
  EXPECT_EQ(rulerColour(1), markBand(tracks.palette()));
  EXPECT_EQ(barColour(5), base);
  // A move after the release marks nothing.
  mouse(QEvent::MouseMove, QPoint(barX(7), y), Qt::NoButton);
  EXPECT_EQ(doc.markThru, 5 * bar);
}

TEST_F(ListMarksTest, TheWheelScrollsWithoutMovingTheCurrentEventAndCtrlWheelMovesIt) {
  notes(100);
  eventSelectRow(doc, 1);
  hooks.documentChanged(changePosition);
  eventViewport()->grab();
  hooks.clear();
  sendWheel(eventViewport(), QPoint(0, -240));  // two notches down
  eventViewport()->grab();
  EXPECT_EQ(doc.topRow, 6u);
  EXPECT_EQ(doc.currentRow, 1u);
  EXPECT_EQ(doc.currentTick, 96u);
  EXPECT_EQ(hooks.count("changed position"), 0);
  sendWheel(eventViewport(), QPoint(0, 120));
  eventViewport()->grab();
  EXPECT_EQ(doc.topRow, 3u);
  // A key brings the current event back into view.
  QTest::keyClick(eventArea(), Qt::Key_Down);
  eventViewport()->grab();
  EXPECT_EQ(doc.currentRow, 2u);
  EXPECT_EQ(doc.topRow, 2u);
  // Ctrl+wheel moves the current event as the wheel did before.
  sendWheel(eventViewport(), QPoint(0, -120), Qt::ControlModifier);
  EXPECT_GT(doc.currentRow, 2u);

  // The track list: Shift+wheel scrolls the bars, the position stays.
  const uint32_t tick = doc.currentTick;
  const int32_t first = tracks.listArea()->firstVisibleBar();
  sendWheel(trackViewport(), QPoint(0, -120 * 5), Qt::ShiftModifier);
  trackViewport()->grab();
  EXPECT_EQ(tracks.listArea()->firstVisibleBar(), first + 5);
  EXPECT_EQ(doc.currentTick, tick);
}

}  // namespace
}  // namespace duzidu::test
