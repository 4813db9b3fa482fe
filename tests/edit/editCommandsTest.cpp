// What the edit commands with values answer when there is nothing to work on.
#include <functional>

#include "document/editBracket.h"
#include "edit/editSettings.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

using EditCommandsTest = EditTest;

TEST_F(EditCommandsTest, ASongWithoutEventsHasNothingToDoAndStaysUnmodified) {
  ChordSettings chord;
  // Row 0 is on, so the chord has a usable setting and only the empty song can stop it.
  chord.controller[0] = 7;
  const std::pair<const char*, std::function<EditResult()>> commands[] = {
      {"transpose", [&] { return transpose(doc, markedRange(doc), 5, FoldMode::ByOctaves); }},
      {"velocity", [&] { return velocityScale(doc, markedRange(doc), {}); }},
      {"chord", [&] { return controllerChord(doc, markedRange(doc), chord); }},
  };
  // Each command, run on the same empty song, answers NothingToDo with the no-events reason
  // instead of refusing.
  for (const auto& [name, run] : commands) {
    EditResult result = run();
    EXPECT_EQ(result.outcome, EditResult::Outcome::NothingToDo) << name;
    EXPECT_EQ(result.reason, noEventsReason) << name;
  }
  // Answering NothingToDo leaves no trace: the document is not modified, there is no undo step and
  // the song is not held.
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_FALSE(isSongBusy(doc));
}

}  // namespace
}  // namespace duzidu::test
