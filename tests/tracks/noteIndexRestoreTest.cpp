// An Undo or Redo that puts back the ticks an edit touched is followed in the note index instead
// of a build: after every step the followed index must equal one built on the song as it is now
// (rows, positions, looks, block words, the ends that close no note), whatever the restore did to
// the pairing of overlapping notes of a key, notes without an end, velocity-0 ends, ends on
// another track, and the later notes of a key whose end the edit took away or gave.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/editBracket.h"
#include "document/editResult.h"
#include "document/undoClipboard.h"
#include "edit/transpose.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"
#include "tracks/noteEdits.h"
#include "tracks/noteIndex.h"

namespace duzidu::test {
namespace {

// Every note of every row with its look, as a paint at one tick a column reads them.
std::vector<std::string> rows(const NoteIndex& index, uint32_t end) {
  std::vector<std::string> out;
  for (int pitch = 0; pitch < pitchCount; ++pitch)
    index.forEachBar(pitch, 0, end + 1, 1, [&](const NoteBar& bar) {
      const NoteSpan& n = *bar.note;
      out.push_back(std::to_string(pitch) + ": " + std::to_string(n.start) + "-" +
                    std::to_string(n.end) + " on " + std::to_string(n.on) + " off " +
                    std::to_string(n.off) + " look " + std::to_string(bar.look));
    });
  return out;
}

class NoteIndexRestore : public ::testing::Test {
 protected:
  // Division 96, track 1 ending at 1000. Track 1 (channel 1): C 6 0-96 and 192-288 (its end a
  // Note On of velocity 0), two C 6 overlapping 300-400 and 350-450, E 6 96-192, 600-650 and
  // 720-800 with an E 6 end closing nothing at 700, D 6 from 500 without an end. Track 2: C 6 on
  // channel 2 96-192 and a controller. Track 3: a C 6 end on channel 1 at 320, no end of track
  // 1's notes.
  NoteIndexRestore() {
    Song& song = doc.song;
    addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
    addEvent(song, 0, 1, 0x90, {60, 100});
    addEvent(song, 96, 1, 0x80, {60, 64});
    addEvent(song, 96, 1, 0x90, {64, 80});
    addEvent(song, 96, 2, 0x91, {60, 70});
    addEvent(song, 150, 2, 0xB1, {7, 1});
    addEvent(song, 192, 1, 0x80, {64, 64});
    addEvent(song, 192, 1, 0x90, {60, 90});
    addEvent(song, 192, 2, 0x81, {60, 64});
    addEvent(song, 288, 1, 0x90, {60, 0});
    addEvent(song, 300, 1, 0x90, {60, 50});
    addEvent(song, 320, 3, 0x80, {60, 0});
    addEvent(song, 350, 1, 0x90, {60, 51});
    addEvent(song, 400, 1, 0x90, {60, 0});
    addEvent(song, 450, 1, 0x80, {60, 0});
    addEvent(song, 500, 1, 0x90, {62, 40});
    addEvent(song, 600, 1, 0x90, {64, 60});
    addEvent(song, 650, 1, 0x80, {64, 0});
    addEvent(song, 700, 1, 0x80, {64, 0});
    addEvent(song, 720, 1, 0x90, {64, 61});
    addEvent(song, 800, 1, 0x80, {64, 0});
    readySong(song);
    song.tracks[1].endTick = 1000;
  }

  // The note of the track starting at the tick on the pitch.
  std::vector<NoteSpan> noteAt(uint32_t tick, int pitch, int track = 1) {
    for (const NoteSpan& n : pairNotes(doc.song)) {
      const Event& on = *doc.song.eventIndex[n.on];
      if (n.start == tick && notePitch(on) == pitch && on.track == track) return {n};
    }
    ADD_FAILURE() << "no note at " << tick << " on " << pitch;
    return {};
  }
  Event* eventAt(uint32_t tick, uint8_t status, int pitch) {
    for (Event* e = doc.song.firstEvent; e; e = e->next)
      if (e->tick == tick && e->status == status && e->data[0] == pitch) return e;
    ADD_FAILURE() << "no event at " << tick;
    return nullptr;
  }

  // A change in the edit bracket with the ticks it touches, as the Notes window runs one.
  void edit(const std::function<void(Song&)>& change, EditScope scope) {
    ASSERT_TRUE(acquireSong(doc));
    ASSERT_TRUE(beforeEdit(doc, scope));
    change(doc.song);
    afterEdit(doc);
  }
  void move(std::vector<NoteSpan> notes, int64_t ticks, int semitones) {
    NoteIndex index;
    index.build(doc.song);
    ASSERT_EQ(moveRefusal(doc.song, index, notes, ticks, semitones), "");
    edit([&](Song& s) { moveNotes(s, notes, ticks, semitones); }, moveScope(notes, ticks));
  }
  // An event's data byte changed where it lies: the scope of that one tick.
  void setByte(Event* e, int byte, uint8_t value) {
    ASSERT_NE(e, nullptr);
    edit([&](Song&) { e->data[byte] = value; }, EditScope::ticks(e->tick, e->tick + 1));
  }

  GlobalStateGuard state;
  Document& doc = state.doc;
};

TEST_F(NoteIndexRestore, EveryUndoAndRedoOfATableOfEditsGivesWhatABuildGives) {
  struct Step {
    const char* what;
    std::function<void()> edit;
    bool followed;  // its Undo and Redo: a whole-song step, or a moved song end, build again
  };
  const Step steps[] = {
      {"move a note later across other events", [&] { move(noteAt(96, 64), 20, 0); }, true},
      {"move the overlapping pair up a semitone past an end on another track",
       [&] { move({noteAt(300, 60)[0], noteAt(350, 60)[0]}, 5, 1); }, true},
      {"lengthen a note: only its end is in the step",
       [&] {
         std::vector<NoteSpan> notes = noteAt(0, 60);
         edit([&](Song& s) { resizeNotes(s, notes, 50); }, resizeScope(notes, 50));
       },
       true},
      {"delete the note ended by velocity 0",
       [&] {
         std::vector<NoteSpan> notes = noteAt(192, 60);
         edit([&](Song& s) { deleteNotes(s, notes); }, notesScope(notes));
       },
       true},
      {"draw a note before the end that closes nothing",
       [&] {
         NewNote note{1, 0, 64, 660, 30, 99};
         edit([&](Song& s) { drawNote(s, note); }, drawScope(note));
       },
       true},
      {"velocity",
       [&] {
         std::vector<NoteSpan> notes = noteAt(600, 64);
         edit([&](Song& s) { setNoteVelocity(s, notes, 9); }, notesScope(notes));
       },
       true},
      {"an end taken from its key: the next ends of the key close other notes",
       [&] { setByte(eventAt(650, 0x80, 64), 0, 65); }, true},
      {"a start made an end: a later end closes nothing",
       [&] { setByte(eventAt(720, 0x90, 64), 1, 0); }, true},
      {"the note on track 2 moved", [&] { move(noteAt(96, 60, 2), 10, 0); }, true},
      {"whole-song transpose",
       [&] { ASSERT_TRUE(transpose(doc, markedRange(doc), 2, FoldMode::ByOctaves).isDone()); },
       false},
      {"a note past the song's end, which a note without an end reaches",
       [&] {
         NewNote note{1, 0, 40, 1200, 30, 99};
         edit([&](Song& s) { drawNote(s, note); }, drawScope(note));
       },
       false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.edit();
    ASSERT_FALSE(HasFatalFailure());
  }
  // Back to the start and forth again, once with every track's notes, once with those of the
  // tracks the window shows: what a hidden track's events do must not show.
  for (const TrackFilter& filter : {TrackFilter{}, TrackFilter{false, true, false, true}}) {
    SCOPED_TRACE(filter.empty() ? "all tracks" : "tracks 1 and 3");
    NoteIndex index;
    index.build(doc.song, filter);
    auto check = [&](bool expected) {
      const bool followed = index.followRestore(doc.song, doc.changes.lastRun, filter);
      EXPECT_EQ(followed, expected);
      if (!followed) index.build(doc.song, filter);
      NoteIndex built;
      built.build(doc.song, filter);
      const uint32_t end = songEndTick(doc.song);
      EXPECT_EQ(rows(index, end), rows(built, end));
      EXPECT_TRUE(index == built);
    };
    const size_t count = std::size(steps);
    for (size_t k = count; k-- > 0;) {
      SCOPED_TRACE(std::string("undo ") + steps[k].what);
      ASSERT_TRUE(undo(doc));
      check(steps[k].followed);
    }
    for (size_t k = 0; k < count; ++k) {
      SCOPED_TRACE(std::string("redo ") + steps[k].what);
      ASSERT_TRUE(redo(doc));
      check(steps[k].followed);
    }
  }
}

// A dense song of three tracks on a few keys, with ends of one track's keys on another: random
// moves, resizes, deletes and flipped velocities, then every step undone and redone, each
// followed.
TEST(NoteIndexRestoreRandom, ChainsOfUndoAndRedoOfADenseSongMatchABuild) {
  std::mt19937 random(7);
  GlobalStateGuard state;
  Document& doc = state.doc;
  for (int track = 1; track <= 3; ++track)
    for (uint32_t tick = 0; tick < 4000; tick += 5 + random() % 40) {
      const int pitch = 40 + int(random() % 6);
      addEvent(doc.song, tick, track, 0x90, {pitch, int(1 + random() % 127)});
      // Now and then an end of another track, or of velocity 0, or none at all.
      const uint32_t r = random() % 10;
      if (r == 0) continue;
      addEvent(doc.song, tick + 3 + random() % 60, r == 1 ? 1 + track % 3 : track,
               r == 2 ? 0x90 : 0x80, {pitch, 0});
    }
  readySong(doc.song);
  doc.song.tracks[1].endTick = 5000;
  NoteIndex index;
  index.build(doc.song);
  auto check = [&] {
    ASSERT_TRUE(index.followRestore(doc.song, doc.changes.lastRun));
    NoteIndex built;
    built.build(doc.song);
    ASSERT_EQ(rows(index, 5000), rows(built, 5000));
    ASSERT_TRUE(index == built);
  };
  int edits = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<NoteSpan> notes;
    const int pitch = 40 + int(random() % 6);
    for (const NoteSpan& n : index.row(pitch))
      if (random() % 30 == 0 && n.off != noteWithoutEnd) notes.push_back(n);
    if (notes.empty()) continue;
    const int64_t ticks = int64_t(random() % 41) - 20;
    auto run = [&](const std::function<void(Song&)>& change, const EditScope& scope) {
      ASSERT_TRUE(acquireSong(doc));
      ASSERT_TRUE(beforeEdit(doc, scope));
      change(doc.song);
      afterEdit(doc);
      index.build(doc.song);
      ++edits;
      // Each edit undone and redone at once, now and then with the one before it.
      const int depth = edits > 1 && edits % 2 == 0 ? 2 : 1;
      for (int back = 0; back < depth; ++back) {
        ASSERT_TRUE(undo(doc));
        check();
      }
      for (int forth = 0; forth < depth; ++forth) {
        ASSERT_TRUE(redo(doc));
        check();
      }
    };
    switch (round % 4) {
      case 0:
        if (moveRefusal(doc.song, index, notes, ticks, 1).empty())
          run([&](Song& s) { moveNotes(s, notes, ticks, 1); }, moveScope(notes, ticks));
        break;
      case 1:
        if (resizeRefusal(doc.song, index, notes, ticks).empty())
          run([&](Song& s) { resizeNotes(s, notes, ticks); }, resizeScope(notes, ticks));
        break;
      case 2: run([&](Song& s) { deleteNotes(s, notes); }, notesScope(notes)); break;
      default: {
        // A Note On made an end: what sounds after it on its key changes.
        Event* on = doc.song.eventIndex[notes[0].on];
        run([&](Song&) { on->data[1] = 0; }, EditScope::ticks(on->tick, on->tick + 1));
      }
    }
    ASSERT_FALSE(HasFatalFailure());
  }
  ASSERT_GT(edits, 20);
  // Back through every step the history holds, and forth again.
  int steps = 0;
  for (; canUndo(doc); ++steps) {
    SCOPED_TRACE("undo " + std::to_string(steps));
    ASSERT_TRUE(undo(doc));
    check();
  }
  EXPECT_EQ(steps, defaultUndoDepth);
  while (canRedo(doc)) {
    SCOPED_TRACE("redo " + std::to_string(steps--));
    ASSERT_TRUE(redo(doc));
    check();
  }
}

}  // namespace
}  // namespace duzidu::test
