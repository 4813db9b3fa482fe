// Edits that say which ticks they touch record only those: their Undo and Redo must put back
// exactly what a whole-song snapshot would, interleaved with whole-song edits.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/undoClipboard.h"
#include "edit/eventEdit.h"
#include "edit/rangeEdits.h"
#include "edit/transpose.h"
#include "events/eventDialog.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "tracks/noteEdits.h"

namespace duzidu::test {
namespace {

// Everything an Undo must restore: each event with its time, in list order, and the tracks'
// count and ends.
std::vector<std::string> songState(const Song& song) {
  std::vector<std::string> state = describeEvents(song);
  size_t i = 0;
  for (const Event* e = song.firstEvent; e; e = e->next(), ++i) state[i] += " @" + std::to_string(e->timeMs);
  std::string ends = "tracks " + std::to_string(song.trackCount) + " ends";
  for (const TrackEntry& track : song.tracks) ends += " " + std::to_string(track.endTick);
  state.push_back(ends);
  return state;
}

class PartialUndo : public ::testing::Test {
 protected:
  // Division 96. Track 0: a tempo, a tempo change at 192 and a text at 200, ending at 1000.
  // Track 1: C 6 0-96 and 192-288, E 6 96-192, with a controller between the off and the on at
  // 96 (their order within the tick must come back). Track 2: C 6 96-192, G 6 from 300 without
  // an end. Track 3: a controller at 700 and its end at 800.
  PartialUndo() {
    Song& song = doc.song;
    addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
    addEvent(song, 0, 1, 0x90, {60, 100});
    addEvent(song, 96, 1, 0x80, {60, 64});
    addEvent(song, 96, 1, 0xB0, {7, 90});
    addEvent(song, 96, 1, 0x90, {64, 80});
    addEvent(song, 96, 2, 0x91, {60, 70});
    addEvent(song, 192, 0, statusMeta, {0x05, 0x16, 0x15}, metaTempo);
    addEvent(song, 192, 1, 0x80, {64, 64});
    addEvent(song, 192, 1, 0x90, {60, 90});
    addEvent(song, 192, 2, 0x81, {60, 64});
    addEvent(song, 200, 0, statusMeta, {'h', 'i'}, 0x01);
    addEvent(song, 288, 1, 0x80, {60, 64});
    addEvent(song, 300, 2, 0x91, {67, 50});
    addEvent(song, 700, 3, 0xB3, {10, 20});
    readySong(song);
    song.tracks[0].endTick = 1000;
    song.tracks[3].endTick = 800;
  }

  std::vector<NoteSpan> noteAt(uint32_t tick, int track) {
    for (const NoteSpan& note : pairNotes(doc.song))
      if (note.start == tick && doc.song.eventIndex[note.on]->track == track) return {note};
    ADD_FAILURE() << "no note at " << tick << " on track " << track;
    return {};
  }

  NoteSpan firstNoteOf(int track) {
    for (const NoteSpan& note : pairNotes(doc.song))
      if (doc.song.eventIndex[note.on]->track == track) return note;
    ADD_FAILURE() << "no note on track " << track;
    return {};
  }

  // One edit of the Notes window's kind: the change in the bracket with its scope.
  void notesEdit(const std::function<void(Song&)>& change, const EditScope& scope) {
    ASSERT_TRUE(acquireSong(doc));
    ASSERT_TRUE(beforeEdit(doc, scope));
    change(doc.song);
    afterEdit(doc);
    ASSERT_TRUE(doc.history.undoSteps.front().partial());
  }

  void checkIndex() {
    ASSERT_EQ(doc.song.eventIndex.size(), doc.song.eventCount);
    uint32_t i = 0;
    for (const Event* e = doc.song.firstEvent; e; e = e->next(), ++i) {
      ASSERT_EQ(doc.song.eventIndex[i], e);
      ASSERT_EQ(e->index, i);
    }
  }

  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(PartialUndo, ChainsOfUndoAndRedoGiveBackEveryStateExactly) {
  struct Step {
    const char* what;
    std::function<void()> edit;
  };
  const Step steps[] = {
      {"move a note later and up onto a tick with other events",
       [&] {
         std::vector<NoteSpan> notes = noteAt(0, 1);
         notesEdit([&](Song& s) { moveNotes(s, notes, 96, 2); }, moveScope(notes, 96));
       }},
      {"resize a note", [&] {
         std::vector<NoteSpan> notes = noteAt(96, 2);
         notesEdit([&](Song& s) { resizeNotes(s, notes, 50); }, resizeScope(notes, 50));
       }},
      {"whole-song transpose",
       [&] { ASSERT_TRUE(transpose(doc, markedRange(doc), 3, FoldMode::ByOctaves).isDone()); }},
      {"give the note without an end one", [&] {
         std::vector<NoteSpan> notes = noteAt(300, 2);
         notesEdit([&](Song& s) { resizeNotes(s, notes, -400); }, resizeScope(notes, -400));
       }},
      {"delete a note", [&] {
         std::vector<NoteSpan> notes = noteAt(192, 1);
         notesEdit([&](Song& s) { deleteNotes(s, notes); }, notesScope(notes));
       }},
      {"draw a note on a new track past every track's end", [&] {
         NewNote note{5, 4, 72, 1200, 48, 99};
         notesEdit([&](Song& s) { drawNote(s, note); }, drawScope(note));
       }},
      {"velocity", [&] {
         std::vector<NoteSpan> notes = noteAt(96, 1);
         notesEdit([&](Song& s) { setNoteVelocity(s, notes, 11); }, notesScope(notes));
       }},
      {"whole-song delete of a range, which moves the track ends", [&] {
         doc.markFrom = 20;
         doc.markThru = 60;
         ASSERT_TRUE(deleteRange(doc, markedRange(doc)).isDone());
         doc.markFrom = doc.markThru = 0;
       }},
      {"event edit: the tempo change's value", [&] {
         Event* tempo = doc.song.eventIndex[0];
         while (!tempo->isMeta(metaTempo) || tempo->tick == 0) tempo = tempo->next();
         EventDialogFields fields;
         openEventFields(fields, doc.song, *tempo);
         fields.parm1 = "90";
         ASSERT_TRUE(applyEventFields(doc, tempo, fields).isDone());
         ASSERT_TRUE(doc.history.undoSteps.front().partial());
       }},
      {"move the first notes of two tracks, one to the start", [&] {
         std::vector<NoteSpan> notes = {firstNoteOf(1), firstNoteOf(2)};
         const int64_t ticks = -int64_t(std::min(notes[0].start, notes[1].start));
         ASSERT_NE(ticks, 0);
         notesEdit([&](Song& s) { moveNotes(s, notes, ticks, -1); }, moveScope(notes, ticks));
       }},
  };
  std::vector<std::vector<std::string>> states{songState(doc.song)};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(songState(doc.song), states.back());
    states.push_back(songState(doc.song));
  }
  const size_t count = states.size() - 1;
  for (size_t k = count; k-- > 0;) {
    SCOPED_TRACE("undo to state " + std::to_string(k));
    ASSERT_TRUE(undo(doc));
    EXPECT_EQ(songState(doc.song), states[k]);
    checkIndex();
  }
  EXPECT_FALSE(undo(doc));
  for (size_t k = 1; k <= count; ++k) {
    SCOPED_TRACE("redo to state " + std::to_string(k));
    ASSERT_TRUE(redo(doc));
    EXPECT_EQ(songState(doc.song), states[k]);
    checkIndex();
  }
  EXPECT_FALSE(redo(doc));
  // Back and forth in the middle.
  for (size_t k = 0; k < 4; ++k) ASSERT_TRUE(undo(doc));
  ASSERT_TRUE(redo(doc));
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(songState(doc.song), states[count - 4]);
}

TEST_F(PartialUndo, AStepHoldsOnlyTheTouchedTicks) {
  std::vector<NoteSpan> notes = noteAt(0, 1);
  notesEdit([&](Song& s) { moveNotes(s, notes, 10, 0); }, moveScope(notes, 10));
  // The note's two events at 0 and 96 and what else lies in [0, 107): the tempo, the off, the
  // controller and two ons at 96.
  EXPECT_EQ(eventBufferRecordCount(doc.history.undoSteps.front().events()), 6u);
  ASSERT_TRUE(undo(doc));
  EXPECT_EQ(eventBufferRecordCount(doc.history.redoSteps.front().events()), 6u);
}

// A partial edit that makes a gap a file cannot hold is refused and put back like any other.
TEST_F(PartialUndo, AnUnwritableGapIsRefusedAndTheSongPutBack) {
  const std::vector<std::string> before = songState(doc.song);
  NewNote far{1, 0, 40, 0x10000000 + 1000, 10, 64};
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc, drawScope(far)));
  drawNote(doc.song, far);
  afterEdit(doc);
  EXPECT_EQ(songState(doc.song), before);
  EXPECT_FALSE(canUndo(doc));
  ASSERT_EQ(state.hooks.errorTexts.size(), 1u);
  EXPECT_NE(state.hooks.errorTexts[0].find("The edit was refused"), std::string::npos);
}

}  // namespace
}  // namespace duzidu::test
