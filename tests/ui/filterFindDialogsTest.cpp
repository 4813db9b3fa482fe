// The event list's Filter dialog and Navigate > Find driven as a user would, on the demo song.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/editResult.h"
#include "platform/commandIds.h"
#include "ui/eventListWindow.h"
#include "uiFixture.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

using FilterFindDialogs = UiFixture;

// Masking with 0xE0 keeps the top three bits, so statuses 0x80 to 0x9F count: Note Off and Note On
// on any channel. For example, 0x93 & 0xE0 is 0x80 and counts, while 0xB0 & 0xE0 is 0xA0 and does
// not.
bool isNote(const Event& e) { return (e.status & 0xE0) == 0x80; }

TEST_F(FilterFindDialogs, FilterShowsOnlyTheChosenKindsAndSaysSoInTheTitle) {
  start(writeDemoSong());
  uint32_t notes = 0;
  // The bool adds 0 or 1 per event, so this counts the note events in the song's linked list.
  for (const Event* e = doc().song.firstEvent; e; e = e->next()) notes += isNote(*e);
  ASSERT_GT(notes, 0u);
  // The demo song must also hold events that are not notes, or filtering to notes would change
  // nothing that could be checked.
  ASSERT_LT(notes, eventRowCount(doc()));

  bool refused = false;
  ModalAnswers answers;
  answers.then([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Filter");
    EXPECT_TRUE(child<QCheckBox>(dialog, "editsOnlyShown")->isChecked());
    // Clearing every kind and channel box builds a filter that passes nothing, so OK is expected
    // to leave the dialog open with its refusal line shown.
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->objectName().startsWith("kind_") || box->objectName().startsWith("channel_"))
        box->setChecked(false);
    QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
    // Read straight after the click, while the refused dialog is still the open one.
    refused = dialog->isVisible() && child<QLabel>(dialog, "refusal")->isVisible();
    child<QCheckBox>(dialog, "kind_notes")->setChecked(true);
    QTest::mouseClick(child<QPushButton>(dialog, "showAll"), Qt::LeftButton);
    // Show all is expected to tick the channel boxes again, checked here on the last one.
    EXPECT_TRUE(child<QCheckBox>(dialog, "channel_16")->isChecked());
    // With all channels back on, only the notes kind stays ticked, giving the filter the title
    // names as "notes".
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
      if (box->objectName().startsWith("kind_"))
        box->setChecked(box->objectName() == "kind_notes");
    QTest::mouseClick(child<QPushButton>(dialog, "ok"), Qt::LeftButton);
  });
  window().eventList()->filterAction()->trigger();
  EXPECT_EQ(answers.answered(), 1);
  EXPECT_TRUE(refused) << "a filter that passes nothing is refused";
  EXPECT_EQ(eventRowCount(doc()), notes);
  EXPECT_EQ(window().eventListFrame()->windowTitle(), "Event List - filter: notes");
  // Column 3 of each shown row holds the event's kind text.
  for (const QStringList& row : window().eventList()->visibleRowTexts())
    EXPECT_TRUE(row[3].contains("Note")) << row[3].toStdString();
  EXPECT_TRUE(markedRange(doc()).filter);

  // Cancel changes nothing; Show all in the menu takes the filter off.
  answers.then([](QWidget* dialog) { clickButton(dialog, "Cancel"); });
  // The filter from the first dialog must survive this Cancel.
  window().eventList()->filterAction()->trigger();
  EXPECT_EQ(eventRowCount(doc()), notes);
  // Show all is looked up by its text in the event list's first pulldown.
  for (QAction* item : window().eventList()->menuBar()->actions()[0]->menu()->actions())
    if (item->text() == "Show &all") item->trigger();
  EXPECT_EQ(window().eventListFrame()->windowTitle(), "Event List");
  EXPECT_GT(eventRowCount(doc()), notes);
}

TEST_F(FilterFindDialogs, FindMovesToTheNextNoteGoesRoundTheEndAndMarksAllFound) {
  start(writeDemoSong());
  uint32_t lastNoteOn = 0;
  uint32_t noteOns = 0;
  for (const Event* e = doc().song.firstEvent; e; e = e->next())
    if ((e->status & 0xF0) == 0x90 && e->data()[1] > 0) {
      lastNoteOn = e->index;
      ++noteOns;
    }
  ASSERT_GT(noteOns, 1u);
  // Starting on the last Note On forces the first Find Next to wrap to the start of the song.
  goToEvent(doc(), lastNoteOn);

  ModalAnswers answers;
  QString status;
  answers.then([&](QWidget* dialog) {
    EXPECT_EQ(dialog->windowTitle(), "Find");
    child<QComboBox>(dialog, "kind")->setCurrentIndex(0);  // Note
    // The text field is off while the Note kind is chosen.
    EXPECT_FALSE(child<QLineEdit>(dialog, "text")->isEnabled());
    QTest::keyClicks(child<QLineEdit>(dialog, "value"), "X 9");
    QTest::mouseClick(child<QPushButton>(dialog, "findNext"), Qt::LeftButton);
    EXPECT_TRUE(child<QLabel>(dialog, "refusal")->isVisible()) << "not a note";
    // With the value cleared, the search is expected to wrap past the end; the status is read
    // before Close.
    child<QLineEdit>(dialog, "value")->clear();
    QTest::mouseClick(child<QPushButton>(dialog, "findNext"), Qt::LeftButton);
    status = child<QLabel>(dialog, "status")->text();
    QTest::mouseClick(child<QPushButton>(dialog, "close"), Qt::LeftButton);
  });
  trigger(cmdFind);
  EXPECT_EQ(answers.answered(), 1);
  EXPECT_EQ(status, "Passed the end of the song: found from the start.");
  // eventIndex turns the current event's index back into its event.
  const Event* found = doc().song.eventIndex[doc().currentEvent];
  EXPECT_EQ(found->status & 0xF0, 0x90);
  EXPECT_TRUE(window().eventListFrame()->isVisible());

  // F3 again: the next Note On, without the dialog.
  const uint32_t first = doc().currentEvent;
  // Next and then Previous must return to the same event.
  trigger(cmdFindNext);
  EXPECT_GT(doc().currentEvent, first);
  trigger(cmdFindPrevious);
  EXPECT_EQ(doc().currentEvent, first);
  // Previous from the first Note On wraps to the end and lands on the last one.
  trigger(cmdFindPrevious);
  EXPECT_EQ(doc().currentEvent, lastNoteOn);
  EXPECT_EQ(window().eventList()->statusText(),
            "Passed the start of the song: found from the end.");

  answers.then([](QWidget* dialog) {
    QTest::mouseClick(child<QPushButton>(dialog, "markAllFound"), Qt::LeftButton);
  });
  trigger(cmdFind);
  // Mark All Found is expected to close the dialog itself, since no further answer is queued.
  EXPECT_TRUE(answers.done());
  EXPECT_TRUE(window().eventListFrame()->windowTitle().contains("found: Note"));
  EXPECT_TRUE(window().eventList()->statusText().startsWith(QString::number(noteOns) + " found"));
  // Every row left in the list must be a note event.
  for (uint32_t row = 0; row < eventRowCount(doc()); ++row)
    EXPECT_TRUE(isNote(*eventAtRow(doc(), row)));
}

}  // namespace
}  // namespace duzidu::test
