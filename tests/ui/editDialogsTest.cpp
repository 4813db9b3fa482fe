// The edit dialogs driven as a user would: values typed and chosen, Ok and Cancel, refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/commands.h"
#include "app/eventListCommands.h"
#include "document/appState.h"
#include "edit/editSettings.h"
#include "listTestHooks.h"
#include "document/undoClipboard.h"
#include "support/byteBuilder.h"
#include "ui/dialogCommands.h"

namespace duzidu::test {
namespace {

// Looks a widget up by object name; when it is missing, the failure names it and null is returned.
template <typename T>
T* child(QWidget* dialog, const char* name) {
  T* found = dialog->findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void type(QWidget* dialog, const char* field, const QString& text) {
  QLineEdit* edit = child<QLineEdit>(dialog, field);
  // Selecting all first makes the typed text replace the field's content instead of being appended
  // to it.
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

void clickOk(QWidget* dialog) { QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton); }

class EditDialogsTest : public ::testing::Test {
 protected:
  // Hooks and document point at each other so the hooks can read the document they are told about.
  EditDialogsTest() {
    doc.setHooks(&hooks);
    hooks.doc = &doc;
  }
  ~EditDialogsTest() override {
    // Checked at teardown so that any test fails if dialogTimedOut reports true.
    EXPECT_FALSE(dialogTimedOut());
  }

  ApplicationReady app;
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  ListTestHooks hooks;
  EditSettings settings;
};

TEST_F(EditDialogsTest, TransposeTakesATypedAmountAndRefusesZero) {
  addEvent(doc.song, 0, 0, 0x90, {60, 100});
  readySong(doc.song);
  bool stayedOpen = false;
  // The answer is registered before runMenuCommand, which opens the dialog this callback then
  // drives.
  answerDialog([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Transpose");
    EXPECT_EQ(child<QLineEdit>(dialog, "amount")->text(), "12");
    type(dialog, "amount", "0");
    clickOk(dialog);
    // A refused Ok must leave the dialog open with the refusal label shown and focus back in the
    // amount field.
    stayedOpen = dialog->isVisible() && child<QLabel>(dialog, "refusal")->isVisible() &&
                 dialog->focusWidget() == child<QLineEdit>(dialog, "amount");
    type(dialog, "amount", "-5");
    child<QCheckBox>(dialog, "noClipping")->setChecked(false);
    clickOk(dialog);
  });
  runMenuCommand(nullptr, doc, settings, cmdTranspose);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(settings.transposeAmount, -5);
  EXPECT_EQ(settings.noClipping, 0);
  // 60 transposed by -5 gives 55.
  EXPECT_EQ(doc.song.firstEvent->data()[0], 55);

  // Cancel stores nothing and changes nothing.
  answerDialog([](QWidget* dialog) {
    type(dialog, "amount", "7");
    // Escape cancels, so the stored -5 and the note's 55 must survive.
    QTest::keyClick(dialog, Qt::Key_Escape);
  });
  runMenuCommand(nullptr, doc, settings, cmdTranspose);
  EXPECT_EQ(settings.transposeAmount, -5);
  EXPECT_EQ(doc.song.firstEvent->data()[0], 55);
}

TEST_F(EditDialogsTest, VelocityScaleRefusesAbsoluteValuesAbove127) {
  addEvent(doc.song, 0, 0, 0x90, {60, 100});
  readySong(doc.song);
  answerDialog([](QWidget* dialog) {
    // With percents off, start and end are absolute velocities, so 300 is out of range and focus
    // returns to "end".
    child<QCheckBox>(dialog, "percents")->setChecked(false);
    type(dialog, "start", "20");
    type(dialog, "end", "300");
    clickOk(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), child<QLineEdit>(dialog, "end"));
    type(dialog, "end", "40");
    clickOk(dialog);
  });
  runMenuCommand(nullptr, doc, settings, cmdVelocityScale);
  EXPECT_EQ(settings.rampStart, 20);
  EXPECT_EQ(settings.rampEnd, 40);
  EXPECT_EQ(settings.rampPercents, 0);
  // The only note gets velocity 20, the start value.
  EXPECT_EQ(doc.song.firstEvent->data()[1], 20);
}

TEST_F(EditDialogsTest, ControllerChordWithTwoRows) {
  addEvent(doc.song, 0, 0, 0x91, {60, 100});
  readySong(doc.song);
  answerDialog([](QWidget* dialog) {
    EXPECT_EQ(child<QComboBox>(dialog, "pattern")->count(), 130);
    // Every row off is refused.
    for (int row = 0; row < chordRowCount; row++)
      type(dialog, QString("controller%1").arg(row).toLatin1(), " ");
    clickOk(dialog);
    EXPECT_TRUE(dialog->isVisible());
    type(dialog, "controller0", "10");
    child<QComboBox>(dialog, "type0")->setCurrentIndex(curveOrganPipes);
    type(dialog, "depth0", "100");
    type(dialog, "controller1", "7");
    child<QComboBox>(dialog, "type1")->setCurrentIndex(curveUnsignedLinear);
    type(dialog, "depth1", "50");
    clickOk(dialog);
  });
  runMenuCommand(nullptr, doc, settings, cmdControllerChord);
  // From key 60: pan 97 (organ pipes), volume 60 * 50 / 100.
  EXPECT_EQ(describeEvents(doc.song),
            (std::vector<std::string>{"0 0 B1 00 0A 61", "0 0 B1 00 07 1E", "0 0 91 00 3C 64"}));
  // Rows left off store controller -1; the 0x61 and 0x1E above are 97 and 30.
  EXPECT_EQ(settings.chord.controller[2], -1);
  EXPECT_EQ(settings.chord.depth[1], 50);
}

// Each case copies the notes at ticks 0 and 50 and pastes them at tick 100 with current track 2.
// Replace drops the existing key 64 at tick 100, slide moves it 50 ticks later, blend keeps it,
// and currentTrack puts every pasted note on track 2.
TEST_F(EditDialogsTest, PasteInEachMode) {
  struct Case {
    const char* destination;
    const char* merge;
    std::vector<std::string> events;
  } cases[] = {
      {"multiple", "replace", {"1 0 90 00 3C 64", "2 50 90 00 3E 64", "1 100 90 00 3C 64",
                               "2 150 90 00 3E 64"}},
      {"multiple", "slide", {"1 0 90 00 3C 64", "2 50 90 00 3E 64", "1 100 90 00 3C 64",
                             "1 150 90 00 40 64", "2 150 90 00 3E 64"}},
      {"multiple", "blend", {"1 0 90 00 3C 64", "2 50 90 00 3E 64", "1 100 90 00 40 64",
                             "1 100 90 00 3C 64", "2 150 90 00 3E 64"}},
      {"currentTrack", "blend", {"1 0 90 00 3C 64", "2 50 90 00 3E 64", "1 100 90 00 40 64",
                                 "2 100 90 00 3C 64", "2 150 90 00 3E 64"}},
  };
  for (const Case& c : cases) {
    // Resetting clears the song and stored choices left by the previous case.
    guard.reset();
    addEvent(doc.song, 0, 1, 0x90, {60, 100});
    addEvent(doc.song, 50, 2, 0x90, {62, 100});
    addEvent(doc.song, 100, 1, 0x90, {64, 100});
    readySong(doc.song);
    doc.markFrom = 0;
    doc.markThru = 100;
    ASSERT_TRUE(copyToClipboard(doc));
    doc.currentTick = 100;
    doc.currentTrack = 2;
    answerDialog([&](QWidget* dialog) {
      child<QRadioButton>(dialog, c.destination)->click();
      child<QRadioButton>(dialog, c.merge)->click();
      clickOk(dialog);
    });
    runMenuCommand(nullptr, doc, settings, cmdPaste);
    EXPECT_EQ(describeEvents(doc.song), c.events) << c.destination << " " << c.merge;
    EXPECT_EQ(doc.markFrom, 100u);
    // The mark ends up covering the pasted span, 100 to 150.
    EXPECT_EQ(doc.markThru, 150u);
  }
  // The choices come back as they were stored.
  answerDialog([](QWidget* dialog) {
    // The last case's choices are loaded again when the dialog reopens.
    EXPECT_TRUE(child<QRadioButton>(dialog, "currentTrack")->isChecked());
    EXPECT_TRUE(child<QRadioButton>(dialog, "blend")->isChecked());
    QTest::mouseClick(child<QPushButton>(dialog, "cancel"), Qt::LeftButton);
  });
  runMenuCommand(nullptr, doc, settings, cmdPaste);
}

}  // namespace
}  // namespace duzidu::test
