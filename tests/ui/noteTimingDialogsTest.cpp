// The Quantize and Humanize dialogs driven as a user would: values chosen, Ok, the command
// applied as one undo step.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "app/commands.h"
#include "document/undoClipboard.h"
#include "edit/editSettings.h"
#include "listTestHooks.h"
#include "support/byteBuilder.h"
#include "ui/dialogCommands.h"

namespace duzidu::test {
namespace {

// Looks a child up by object name; a missing one records a failure naming it but the test goes on,
// so the caller receives null.
template <typename T>
T* child(QWidget* dialog, const char* name) {
  T* found = dialog->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// Presses the Ok button with the mouse, so the dialog's own click handling decides whether it
// closes.
void clickOk(QWidget* dialog) {
  QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
}

class NoteTimingDialogsTest : public ::testing::Test {
 protected:
  // The hooks point at the document and the document at the hooks before any event is added;
  // `before` is taken after readySong, so every later comparison uses the readied song.
  NoteTimingDialogsTest() {
    doc.setHooks(&hooks);
    hooks.doc = &doc;
    // A note from tick 10 to 50 and a controller at 10, division 96.
    addEvent(doc.song, 10, 0, 0x90, {60, 100});
    addEvent(doc.song, 10, 0, 0xB0, {7, 100});
    addEvent(doc.song, 50, 0, 0x80, {60, 0});
    readySong(doc.song);
    before = describeEvents(doc.song);
  }
  ~NoteTimingDialogsTest() override { EXPECT_FALSE(dialogTimedOut()); }

  ApplicationReady app;
  GlobalStateGuard guard;
  // Members are built in declaration order, so `guard` must stay above this reference into it.
  Document& doc = guard.doc;
  ListTestHooks hooks;
  EditSettings settings;
  std::vector<std::string> before;
};

TEST_F(NoteTimingDialogsTest, QuantizeTakesTheChosenGridAndBoxes) {
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Quantize");
    auto* grid = child<QComboBox>(dialog, "grid");
    EXPECT_EQ(grid->currentText(), "1/16");
    EXPECT_EQ(grid->count(), 23);
    grid->setCurrentIndex(grid->findText("1/8 triplet"));
    child<QSpinBox>(dialog, "strength")->setValue(50);
    child<QRadioButton>(dialog, "endsToGrid")->setChecked(true);
    child<QCheckBox>(dialog, "controllers")->setChecked(true);
    clickOk(dialog);
  });
  // The answer queued by answerDialog runs once the modal dialog opens inside this call.
  runMenuCommand(nullptr, doc, settings, cmdQuantize);
  const QuantizeSettings chosen = settings.quantize();
  EXPECT_EQ(quantizeGridText(chosen.grid), "1/8t");
  EXPECT_EQ(chosen.strength, 50);
  EXPECT_EQ(chosen.ends, NoteEnds::ToGrid);
  // Because controllers are checked, the B0 event at 10 moves as well; with ends to grid, the Note
  // Off at 50 heads for 64, its nearer multiple of 32 (14 away versus 18 from 32).
  EXPECT_TRUE(chosen.controllers);
  // Triplet eighths of 32 ticks, half way: 10 toward 0 is 5, 50 toward 64 is 57.
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 5 90 00 3C 64", "0 5 B0 00 07 64", "0 57 80 00 3C 00"}));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), before);

  // The dialog opens on the values it was left with; Cancel stores nothing.
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(child<QComboBox>(dialog, "grid")->currentText(), "1/8 triplet");
    EXPECT_TRUE(child<QRadioButton>(dialog, "endsToGrid")->isChecked());
    child<QSpinBox>(dialog, "strength")->setValue(10);
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  runMenuCommand(nullptr, doc, settings, cmdQuantize);
  // The strength typed before Escape (10) is dropped, and 50 from the first run stays.
  EXPECT_EQ(settings.quantizeStrength, 50);
  EXPECT_EQ(describeEvents(doc.song), before);
}

TEST_F(NoteTimingDialogsTest, HumanizeShowsItsSeedAndRefusesNothingToDo) {
  // Time, velocity and seed, in the order read back below.
  settings.humanize = {10, 10, 4242};
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Humanize");
    EXPECT_EQ(child<QSpinBox>(dialog, "seed")->value(), 4242);
    // Zero time and zero velocity leave nothing to do: Ok keeps the dialog open and shows the
    // refusal label, and only the second Ok closes it.
    child<QSpinBox>(dialog, "time")->setValue(0);
    child<QSpinBox>(dialog, "velocity")->setValue(0);
    clickOk(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "refusal")->isVisible());
    child<QSpinBox>(dialog, "velocity")->setValue(20);
    child<QSpinBox>(dialog, "seed")->setValue(7);
    clickOk(dialog);
  });
  runMenuCommand(nullptr, doc, settings, cmdHumanize);
  EXPECT_EQ(settings.humanize.time, 0);
  EXPECT_EQ(settings.humanize.velocity, 20);
  EXPECT_EQ(settings.humanize.seed, 7);
  const std::vector<std::string> humanized = describeEvents(doc.song);
  EXPECT_NE(humanized, before);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), before);

  // The same seed again gives the same song; New seed shows another.
  answerDialog([](QWidget* dialog) {
    auto* seed = child<QSpinBox>(dialog, "seed");
    EXPECT_EQ(seed->value(), 7);
    // New seed changes the field but leaves the dialog open; putting 7 back must then reproduce
    // `humanized` exactly.
    QTest::mouseClick(child<QPushButton>(dialog, "newSeed"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    seed->setValue(7);
    clickOk(dialog);
  });
  runMenuCommand(nullptr, doc, settings, cmdHumanize);
  EXPECT_EQ(describeEvents(doc.song), humanized);
}

// Delete of a range that holds a tempo change asks; No keeps the later note's time, and one Undo
// takes back the delete and the move together.
TEST_F(NoteTimingDialogsTest, RangeDeleteOfATempoAsksAndUndoesAsOneStep) {
  clearSong(doc.song);
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);   // 120 bpm
  addEvent(doc.song, 192, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);  // 60 bpm
  addEvent(doc.song, 384, 1, 0x90, {60, 100});
  addEvent(doc.song, 404, 1, 0x80, {60, 0});
  readySong(doc.song);
  const std::vector<std::string> song = describeEvents(doc.song);
  // Division 96: 192 ticks at 120 bpm are 1000 ms and the next 192 at 60 bpm are 2000 ms, so the
  // Note On at 384 plays at 3000 ms.
  ASSERT_EQ(doc.song.eventIndex[2]->timeMs, 3000u);
  // The marked range 192 to 288 holds the 60 bpm tempo event.
  doc.markFrom = 192;
  doc.markThru = 288;
  QString question;
  // The title is captured by reference so the question can be checked after the modal call
  // returns.
  answerDialog([&](QWidget* box) {
    question = box->windowTitle();
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    message->button(QMessageBox::No)->click();
  });
  runMenuCommand(nullptr, doc, settings, cmdDelete);
  ASSERT_EQ(question, "Tempo change");
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 FF 51 07 A1 20", "1 384 90 00 3C 64",
                                      "1 424 80 00 3C 00"}));
  // With only 120 bpm left, 384 ticks are 2000 ms; the note's 20 ticks at 60 bpm last as long as
  // 40 ticks at 120 bpm, hence the Note Off at 424.
  EXPECT_EQ(doc.song.eventIndex[1]->timeMs, 2000u);  // a second earlier: the second deleted
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(describeEvents(doc.song), song);
  // A single Undo restored both the deletion and the moved Note Off, leaving nothing more to undo.
  EXPECT_FALSE(canUndo(doc));
}

}  // namespace
}  // namespace duzidu::test
