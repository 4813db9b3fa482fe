// Commands that run out of memory part way: refused whole, the song as it was.
#include <gtest/gtest.h>

#include <new>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "editFixture.h"
#include "model/eventPool.h"

namespace duzidu::test {
namespace {

class MemoryShortageTest : public EditTest {
 protected:
  ~MemoryShortageTest() override { failAllocationAfter(-1); }

  const UndoStep* newestUndoStep() const {
    return doc.history.undoSteps.empty() ? nullptr : &doc.history.undoSteps.front();
  }

  // A song of two tracks; the clipboard holds its first half.
  void build() {
    guard.reset();
    for (uint32_t tick = 0; tick < 960; tick += 48) {
      note(doc, tick, 1, 60 + int(tick % 12));
      control(doc, tick + 1, 2, 7, 100);
    }
    ready(doc);
    doc.markFrom = 0;
    doc.markThru = 480;
    ASSERT_TRUE(copyToClipboard(doc));
    // An edit to undo whose events Undo must make anew (an edit that keeps its events is undone
    // in their own blocks, without allocating).
    ASSERT_TRUE(deleteRange(doc, Range{0, 240, {}, {}}).isDone());
    doc.markFrom = doc.markThru = 0;
    goToTick(doc, 240);
    doc.modified = false;
  }
};

// Running out of memory in the middle of paste, clone or any edit ended the program (an uncaught
// std::bad_alloc) with the unsaved song; a shortage of pool blocks left half a paste.
TEST_F(MemoryShortageTest, AShortageAtAnyAllocationRefusesTheCommandAndKeepsTheSong) {
  struct Command {
    const char* name;
    std::function<void()> run;
    std::function<void()> prepare = [] {};
  };
  // An edit of the Notes window's kind, whose undo step holds only the ticks it touches.
  auto drawNotes = [&] {
    if (!acquireSong(doc)) return;
    EditScope scope = EditScope::ticks(0, 0);
    scope.include(100, 400);
    if (!beforeEdit(doc, scope)) return;
    ensureTrackCount(doc.song, 4);
    for (uint32_t tick = 100; tick < 390; tick += 10) {
      const uint8_t data[2] = {40, 100};
      Event* e = makeEvent(tick, 3, 0x90, 0, data, 2);
      if (!e) throw std::bad_alloc();
      appendEvent(doc.song, e);
    }
    sortEvents(doc.song);
    afterEdit(doc);
  };
  const Command commands[] = {
      {"Paste", [&] { paste(doc, PasteDestination::OwnTracks, pasteBlend); }},
      {"Undo", [&] { undo(doc); }},
      // Redo makes the drawn notes anew.
      {"Redo", [&] { redo(doc); },
       [&] {
         drawNotes();
         ASSERT_TRUE(undo(doc));
       }},
      {"Notes", drawNotes},
      {"Controller Chord",
       [&] {
         ChordSettings chord;
         chord.source = chordSourceVelocity;
         chord.controller[0] = 7;
         controllerChord(doc, markedRange(doc), chord);
       }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.name);
    int refusals = 0;
    for (long count = 0;; ++count) {
      build();
      command.prepare();
      doc.modified = false;
      const std::vector<std::string> before = events(doc);
      const UndoStep* newestStep = newestUndoStep();
      const EventBuffer* newestEvents = newestStep ? newestStep->events() : nullptr;
      guard.hooks.clear();
      failAllocationAfter(count);
      runGuarded(doc, command.name, command.run);
      failAllocationAfter(-1);
      EXPECT_FALSE(isSongBusy(doc)) << count;
      EXPECT_FALSE(editBracketOpen(doc)) << count;
      // Nothing to say: the shortage came after the command's last allocation.
      if (guard.hooks.errorTexts.empty()) break;
      ++refusals;
      EXPECT_EQ(events(doc), before) << count;
      EXPECT_TRUE(indexIsCurrent(doc)) << count;
      EXPECT_EQ(newestUndoStep(), newestStep) << count;
      if (newestStep) {
        EXPECT_EQ(newestStep->events(), newestEvents) << count;
      }
      EXPECT_FALSE(doc.modified) << count;
      EXPECT_EQ(guard.hooks.errorTexts,
                std::vector<std::string>{std::string("Not enough memory for ") + command.name +
                                         ": the song is as it was before."})
          << count;
      ASSERT_LT(count, 100000);
    }
    EXPECT_GT(refusals, 0);
    EXPECT_NE(events(doc), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace duzidu::test
