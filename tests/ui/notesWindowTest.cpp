// The Notes window with the real mouse and keys on a small song; every edit is checked against
// the events of the file saved after it, and undo against the file's bytes.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QSettings>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <string>
#include <vector>

#include "app/commands.h"
#include "document/appState.h"
#include "document/document.h"
#include "model/smfFile.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/cliRunner.h"
#include "support/noteSongs.h"
#include "tracks/noteText.h"
#include "ui/notesLane.h"
#include "ui/notesView.h"
#include "ui/notesWindow.h"
#include "uiFixture.h"

namespace duzidu::test {
namespace {

class NotesWindowTest : public UiFixture {
 protected:
  // C 6 at 0-96 (velocity 100) and E 6 at 192-288 (velocity 90) on track 1, division 96; written
  // by the program's own writer, so a save of the unchanged song gives the same bytes.
  void SetUp() override {
    std::vector<uint8_t> bytes =
        ByteBuilder()
            .header(1, 2, 96)
            .track(ev({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}))
            .track(ev({0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40, 0x60, 0x90, 0x40,
                       0x5A, 0x60, 0x80, 0x40, 0x40, 0x83, 0x00, 0xFF, 0x2F, 0x00}),
                   false)
            .data();
    Song song;
    ASSERT_TRUE(readSongBytes(bytes.data(), bytes.size(), "song.mid", song, nullptr));
    file = path("song.mid");
    ASSERT_TRUE(saveSongFile(file, song));
    original = readFile(file);
    start(file);
    trigger(cmdShowNotes);
    notes = window().notes();
    view = notes->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    doc().currentTrack = 1;
  }

  QWidget* area() { return view->viewport(); }
  // The Note On of the note at a start tick (the song's events are few).
  uint32_t onAt(uint32_t tick) {
    for (uint32_t i = 0; i < doc().song.eventCount; ++i)
      if (doc().song.eventIndex[i]->tick == tick && isNoteStart(*doc().song.eventIndex[i]))
        return i;
    ADD_FAILURE() << "no note at " << tick;
    return 0;
  }
  QPoint middleOf(uint32_t tick) { return view->noteRect(onAt(tick)).center(); }
  QPoint rightEndOf(uint32_t tick) {
    QRect r = view->noteRect(onAt(tick));
    return QPoint(r.right() - 1, r.center().y());
  }
  void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::mousePress(area(), Qt::LeftButton, modifiers, from);
    QTest::mouseMove(area(), (from + to) / 2);
    QTest::mouseMove(area(), to);
    QTest::mouseRelease(area(), Qt::LeftButton, modifiers, to);
  }
  // The notes of the saved file, as `duzidu-cli notes` prints them.
  std::vector<std::string> savedNotes() {
    trigger(cmdSave);
    Song saved;
    EXPECT_TRUE(loadSongFile(file, saved));
    std::vector<std::string> lines;
    for (const NoteSpan& note : pairNotes(saved))
      lines.push_back(squeezeBlanks(noteLine(saved, note)));
    return lines;
  }
  // The window's note index, followed through an Undo or Redo, as a build on the song gives it.
  void indexIsCurrent() {
    NoteIndex built;
    built.build(doc().song);
    EXPECT_TRUE(view->index() == built);
  }
  void undoRestoresTheFile() {
    trigger(cmdUndo);
    indexIsCurrent();
    trigger(cmdSave);
    EXPECT_EQ(readFile(file), original);
  }

  std::string file;
  std::vector<uint8_t> original;
  NotesWindow* notes = nullptr;
  NotesView* view = nullptr;
  const int beat = 96;
};

TEST_F(NotesWindowTest, OpensAsAThirdFrameFromTheViewMenu) {
  EXPECT_TRUE(window().notesFrame()->isVisible());
  EXPECT_EQ(window().action(cmdShowNotes)->shortcut(), QKeySequence("Ctrl+Shift+N"));
  EXPECT_EQ(window().notesFrame()->windowTitle(), "Notes");
  EXPECT_EQ(view->index().size(), 2u);
  // Closing hides it and frees its notes; View > Notes brings it back.
  window().notesFrame()->close();
  EXPECT_FALSE(window().notesFrame()->isVisible());
  trigger(cmdShowNotes);
  EXPECT_TRUE(window().notesFrame()->isVisible());
}

TEST_F(NotesWindowTest, KeepsItsPlaceAndOpenStateInTheProfile) {
  window().notesFrame()->setGeometry(20, 10, 400, 300);
  ASSERT_TRUE(closeMainWindow());
  {
    QSettings written(profilePath, QSettings::IniFormat);
    EXPECT_EQ(written.value("VEVODUDe/NotesWindowPos").toString(), "open 20 10 400 300");
  }
  stopProgram();
  start(file);
  EXPECT_TRUE(window().notesFrame()->isVisible());
  EXPECT_EQ(window().notesFrame()->geometry(), QRect(20, 10, 400, 300));
  // A closed frame stays closed; a damaged entry leaves it closed.
  for (const char* text : {"closed 20 10 400 300", "open x"}) {
    stopProgram();
    {
      QSettings profile(profilePath, QSettings::IniFormat);
      profile.setValue("VEVODUDe/NotesWindowPos", text);
    }
    start(file);
    EXPECT_FALSE(window().notesFrame()->isVisible()) << text;
  }
}

TEST_F(NotesWindowTest, DragMovesTheNoteSnappedAndUndoRestoresTheFile) {
  // A beat and a bit right (snapped back to the beat on the 1/16 grid), two rows up.
  const QPoint from = middleOf(0);
  const int dx = int(std::lround((beat + 5) / view->ticksPerPixel()));
  drag(from, from + QPoint(dx, -2 * view->rowHeight()));
  EXPECT_TRUE(notes->statusLine()->text().isEmpty()) << notes->statusLine()->text().toStdString();
  EXPECT_EQ(savedNotes(),
            (std::vector<std::string>{"1 1 D 6 96 192 96 100 64", "1 1 E 6 192 288 96 90 64"}));
  undoRestoresTheFile();
}

// Edit > Redo applies the undone move again, and is enabled only while there is one to redo.
TEST_F(NotesWindowTest, RedoThroughTheMenuAppliesTheUndoneMoveAgain) {
  QAction* redoItem = window().action(cmdRedo);
  ASSERT_NE(redoItem, nullptr);
  EXPECT_EQ(redoItem->text(), "Redo\tCtrl+Y");
  EXPECT_EQ(redoItem->shortcuts(),
            (QList<QKeySequence>{QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z"),
                                 QKeySequence("Alt+Shift+Backspace")}));
  EXPECT_FALSE(redoItem->isEnabled());
  const std::vector<std::string> before = savedNotes();
  const QPoint from = middleOf(0);
  drag(from, from + QPoint(int(std::lround(beat / view->ticksPerPixel())), 0));
  const std::vector<std::string> moved = savedNotes();
  ASSERT_NE(moved, before);
  undoRestoresTheFile();
  EXPECT_TRUE(redoItem->isEnabled());
  trigger(cmdRedo);
  indexIsCurrent();
  EXPECT_FALSE(redoItem->isEnabled());
  EXPECT_EQ(savedNotes(), moved);
  undoRestoresTheFile();
}

TEST_F(NotesWindowTest, AltDragMovesWithoutTheGrid) {
  const QPoint from = middleOf(0);
  drag(from, from + QPoint(3, 0), Qt::AltModifier);
  const uint32_t moved = uint32_t(std::lround(3 * view->ticksPerPixel()));
  EXPECT_EQ(savedNotes()[0],
            "1 1 C 6 " + std::to_string(moved) + " " + std::to_string(96 + moved) + " 96 100 64");
}

TEST_F(NotesWindowTest, DraggingTheRightEndResizes) {
  const QPoint from = rightEndOf(0);
  drag(from, from + QPoint(int(std::lround(48 / view->ticksPerPixel())), 0));
  EXPECT_EQ(savedNotes()[0], "1 1 C 6 0 144 144 100 64");
  undoRestoresTheFile();
}

TEST_F(NotesWindowTest, DoubleClickDrawsANoteOfTheGridsLengthOnTheCurrentTrack) {
  // Beat 2 of bar 2 (tick 480) a few ticks in, on G 6: snapped back to the grid.
  const QPoint at(view->xAt(480 + 10), view->yAt(67) + view->rowHeight() / 2);
  QTest::mouseDClick(area(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(savedNotes(),
            (std::vector<std::string>{"1 1 C 6 0 96 96 100 64", "1 1 E 6 192 288 96 90 64",
                                      "1 1 G 6 480 504 24 100 64"}));
  undoRestoresTheFile();
}

TEST_F(NotesWindowTest, DeleteRemovesBothEventsOfTheSelectedNotes) {
  QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, middleOf(0));
  QTest::mouseClick(area(), Qt::LeftButton, Qt::ShiftModifier, middleOf(192));
  EXPECT_EQ(view->selection().size(), 2u);
  const uint32_t events = doc().song.eventCount;
  QTest::keyClick(area(), Qt::Key_Delete);
  EXPECT_EQ(doc().song.eventCount, events - 4);
  EXPECT_EQ(savedNotes(), std::vector<std::string>{});
  undoRestoresTheFile();
}

TEST_F(NotesWindowTest, ArrowsMoveByAGridStepASemitoneOrAnOctave) {
  QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, middleOf(192));
  QTest::keyClick(area(), Qt::Key_Right);
  QTest::keyClick(area(), Qt::Key_Up);
  QTest::keyClick(area(), Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(savedNotes()[1], "1 1 F 7 216 312 96 90 64");
  QTest::keyClick(area(), Qt::Key_Left);
  QTest::keyClick(area(), Qt::Key_Down, Qt::ShiftModifier);
  QTest::keyClick(area(), Qt::Key_Down);
  EXPECT_EQ(savedNotes()[1], "1 1 E 6 192 288 96 90 64");
}

TEST_F(NotesWindowTest, AMoveOntoANoteOfTheSamePitchIsRefusedAndSaid) {
  // C 6 up four semitones and two beats on lands on E 6.
  const QPoint from = middleOf(0);
  drag(from,
       from + QPoint(int(std::lround(2 * beat / view->ticksPerPixel())), -4 * view->rowHeight()));
  EXPECT_TRUE(notes->statusLine()->text().contains("overlap"))
      << notes->statusLine()->text().toStdString();
  EXPECT_FALSE(doc().modified);
  // Moving past the start of the song is refused too.
  QTest::keyClick(area(), Qt::Key_Left);
  EXPECT_TRUE(notes->statusLine()->text().contains("before the song"));
  EXPECT_FALSE(doc().modified);
}

TEST_F(NotesWindowTest, TheSelectedNoteIsTheListsCurrentEvent) {
  QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, middleOf(192));
  EXPECT_EQ(doc().currentEvent, onAt(192));
  // The other way: the lists move to the first note's Note Off.
  goToEvent(doc(), onAt(0) + 1);
  ASSERT_EQ(view->selection().size(), 1u);
  EXPECT_EQ(view->selection()[0]->tick, 0u);
}

TEST_F(NotesWindowTest, EnterOpensTheEventDialogOnTheNoteOn) {
  QTest::mouseClick(area(), Qt::LeftButton, Qt::NoModifier, middleOf(192));
  ModalAnswers answers;
  QString note, velocity;
  answers.then([&](QWidget* dialog) {
    note = dialog->findChild<QLineEdit*>("parm1")->text().trimmed();
    velocity = dialog->findChild<QLineEdit*>("parm2")->text().trimmed();
    dialog->close();
  });
  QTest::keyClick(area(), Qt::Key_Return);
  EXPECT_EQ(answers.answered(), 1);
  EXPECT_EQ(note, "E 6");
  EXPECT_EQ(velocity, "90");
}

TEST_F(NotesWindowTest, DraggingAVelocityStemSetsTheVelocity) {
  NotesLane* lane = notes->lane();
  const QPoint stem(view->xAt(192), lane->yAt(90));
  QTest::mousePress(lane, Qt::LeftButton, Qt::NoModifier, stem);
  QTest::mouseMove(lane, QPoint(stem.x(), lane->yAt(40)));
  QTest::mouseRelease(lane, Qt::LeftButton, Qt::NoModifier, QPoint(stem.x(), lane->yAt(40)));
  const std::string changed = savedNotes()[1];
  // The lane's pixels are coarser than the values: within a few of 40.
  const int velocity = std::stoi(changed.substr(changed.rfind(' ', changed.size() - 4) + 1));
  EXPECT_NEAR(velocity, 40, 3) << changed;
  undoRestoresTheFile();
}

TEST_F(NotesWindowTest, ZoomsByTheWheelAndFitsTheSong) {
  const double before = view->ticksPerPixel();
  QWheelEvent in(QPointF(200, 100), view->viewport()->mapToGlobal(QPointF(200, 100)), QPoint(),
                 QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &in);
  EXPECT_LT(view->ticksPerPixel(), before);
  const int row = view->rowHeight();
  QWheelEvent taller(QPointF(200, 100), view->viewport()->mapToGlobal(QPointF(200, 100)), QPoint(),
                     QPoint(0, 120), Qt::NoButton, Qt::ControlModifier | Qt::ShiftModifier,
                     Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &taller);
  EXPECT_GT(view->rowHeight(), row);
  view->fitSong();
  EXPECT_LE(view->xAt(songEndTick(doc().song)), view->viewport()->width());
  EXPECT_EQ(view->originTick(), 0u);
}

}  // namespace
}  // namespace duzidu::test

namespace duzidu::test {
namespace {

using NotesOnANewSong = UiFixture;

// Guards the empty song: no notes, no index, no time map until the first note is drawn.
TEST_F(NotesOnANewSong, ShowsTheEmptySongAndDrawsItsFirstNote) {
  start();
  trigger(cmdShowNotes);
  NotesView* view = window().notes()->view();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
  view->fitSong();
  view->repaint();
  EXPECT_EQ(view->index().size(), 0u);
  const QPoint at(view->xAt(0) + 1, view->yAt(60) + view->rowHeight() / 2);
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(view->index().size(), 1u);
  EXPECT_EQ(doc().song.eventCount, 2u);
  view->repaint();
}

}  // namespace
}  // namespace duzidu::test
