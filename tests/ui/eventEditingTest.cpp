#include "ui/eventEditing.h"

#include <gtest/gtest.h>

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "document/undoClipboard.h"
#include "edit/editFixture.h"
#include "edit/tempoChange.h"
#include "events/eventDialog.h"
#include "uiTestSupport.h"

namespace duzidu::test {
namespace {

// Edit on the current row's event with a scripted dialog in place of the window's.
class EventEditing : public EditTest {
 protected:
  bool edit(const EventDialogRun& run) { return editCurrentEvent(nullptr, doc, run); }
  void atEvent(uint32_t index) {
    markEventRowsStale(doc);
    goToEvent(doc, index);
    syncCurrentRow(doc);
  }
  // The dialog's Ok with `change` made to the fields.
  static EventDialogRun ok(std::function<void(EventDialogFields&)> change) {
    return [change](EventDialogFields& fields, const Event&) {
      change(fields);
      return true;
    };
  }
};

TEST_F(EventEditing, TheDialogRunsWithTheSongHeldAndItsOkIsOneEdit) {
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  note(doc, 0, 1, 60);
  note(doc, 10, 2, 62);
  ready(doc);
  atEvent(1);
  bool held = false;
  EXPECT_TRUE(edit([&](EventDialogFields& fields, const Event& edited) {
    held = isSongBusy(doc);
    EXPECT_EQ(edited.tick, 0u);
    EXPECT_EQ(fields.parm1, "C 6 ");
    fields.parm2 = "7";
    return true;
  }));
  EXPECT_TRUE(held);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_EQ(doc.song.eventIndex[1]->data()[1], 7);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(doc.song.eventIndex[1]->data()[1], 100) << "one undo step";

  const std::vector<std::string> before = events(doc);
  int runs = 0;
  auto cancel = [&](EventDialogFields&, const Event&) { return ++runs, false; };
  EXPECT_FALSE(edit(cancel));
  EXPECT_FALSE(isSongBusy(doc));
  // A song held elsewhere opens no dialog.
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_FALSE(edit(cancel));
  releaseSong(doc);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(events(doc), before);
}

// A refused field: its message, then the dialog again with what was typed and that field focused.
TEST_F(EventEditing, ARefusedFieldBringsTheDialogBackOnIt) {
  note(doc, 0, 1, 60);
  ready(doc);
  atEvent(0);
  int runs = 0;
  EXPECT_TRUE(edit([&](EventDialogFields& fields, const Event&) {
    if (++runs == 1) {
      fields.parm2 = "200";
      return true;
    }
    EXPECT_EQ(fields.focus, EventField::Parm2);
    EXPECT_EQ(fields.parm2, "200");
    fields.parm2 = "2";
    return true;
  }));
  EXPECT_EQ(runs, 2);
  ASSERT_EQ(guard.hooks.errorTexts.size(), 1u);
  EXPECT_NE(guard.hooks.errorTexts[0].find("Velocity"), std::string::npos);
  EXPECT_EQ(doc.song.eventIndex[0]->data()[1], 2);
}

// The Event dialog on a tempo, with the question answered Yes (bar and beat), No (clock time) or
// Cancel (no change).
TEST_F(EventEditing, AnOkThatChangesATempoAsksWhetherTheLaterEventsKeepTheirTime) {
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 96, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  note(doc, 192, 1, 60);
  ready(doc);
  const struct {
    const char* button;
    uint32_t noteTick;
    uint32_t noteMs;
  } cases[] = {{"Yes", 192, 1500}, {"No", 144, 1000}, {"Cancel", 192, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    const std::vector<std::string> before = events(doc);
    ModalAnswers answers;
    answers.then([&](QWidget* box) {
      EXPECT_EQ(box->windowTitle(), tempoKeepTitle);
      EXPECT_EQ(messageText(box), tempoKeepQuestion);
      clickButton(box, c.button);
    });
    atEvent(1);
    const bool cancelled = std::string(c.button) == "Cancel";
    EXPECT_EQ(edit(ok([](EventDialogFields& fields) { fields.parm1 = "60"; })), !cancelled);
    EXPECT_EQ(answers.answered(), 1);
    EXPECT_EQ(doc.song.lastEvent->tick, c.noteTick);
    EXPECT_EQ(doc.song.lastEvent->timeMs, c.noteMs);
    if (!cancelled) {
      ASSERT_TRUE(undo(doc));
    }
    EXPECT_EQ(events(doc), before);
  }
  // An Ok that leaves the tempo alone asks nothing (a box would be closed as unexpected).
  ModalAnswers none(500);
  atEvent(2);
  EXPECT_TRUE(edit(ok([](EventDialogFields& fields) { fields.parm2 = "50"; })));
}

}  // namespace
}  // namespace duzidu::test
