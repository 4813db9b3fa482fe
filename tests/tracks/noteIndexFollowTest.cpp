// The note index following a move, a velocity or a refusal in place must hold what a build on the
// changed song holds: rows, positions, looks and the block words a paint and a search read.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/byteBuilder.h"
#include "tracks/noteEdits.h"
#include "tracks/noteIndex.h"

namespace duzidu::test {
namespace {

// Every note of every row with its look, as a paint at one tick a column reads them, and the
// same at a zoom where several notes make a bar; and the first note reaching a few ticks.
std::vector<std::string> contents(const NoteIndex& index, uint32_t end) {
  std::vector<std::string> out;
  for (int pitch = 0; pitch < pitchCount; ++pitch) {
    for (const NoteSpan& n : index.row(pitch))
      out.push_back(std::to_string(pitch) + ": " + std::to_string(n.start) + "-" +
                    std::to_string(n.end) + " on " + std::to_string(n.on) + " off " +
                    std::to_string(n.off));
    for (uint32_t column : {1u, 7u, 500u})
      index.forEachBar(pitch, 0, end + 1, column, [&](const NoteBar& bar) {
        out.push_back(std::to_string(pitch) + " bar " + std::to_string(column) + ": " +
                      std::to_string(bar.start) + "-" + std::to_string(bar.end) + " look " +
                      std::to_string(bar.look) + " x" + std::to_string(bar.count));
      });
    for (uint32_t tick = 0; tick <= end; tick += std::max(1u, end / 40))
      out.push_back(std::to_string(index.firstReaching(pitch, tick)));
  }
  return out;
}

// The notes starting at the ticks on the pitches.
std::vector<NoteSpan> notesAt(const NoteIndex& index,
                              const std::vector<std::pair<uint32_t, int>>& where) {
  std::vector<NoteSpan> notes;
  for (auto [tick, pitch] : where)
    for (const NoteSpan& n : index.row(pitch))
      if (n.start == tick) notes.push_back(n);
  return notes;
}

class NoteIndexFollow : public ::testing::Test {
 protected:
  // Division 96, track ends at 1000. Track 1: C 6 0-96 and 192-288 (its end a Note On of
  // velocity 0), E 6 96-192, D 6 from 500 without an end; track 2: C 6 96-192 and two C 6
  // overlapping 300-400 and 350-450; a controller between.
  void build(Song& song) {
    addEvent(song, 0, 1, 0x90, {60, 100});
    addEvent(song, 96, 1, 0x80, {60, 64});
    addEvent(song, 96, 1, 0x90, {64, 80});
    addEvent(song, 96, 2, 0x90, {60, 70});
    addEvent(song, 150, 2, 0xB0, {7, 1});
    addEvent(song, 192, 1, 0x80, {64, 64});
    addEvent(song, 192, 1, 0x90, {60, 90});
    addEvent(song, 192, 2, 0x80, {60, 64});
    addEvent(song, 288, 1, 0x90, {60, 0});
    addEvent(song, 300, 2, 0x90, {60, 50});
    addEvent(song, 350, 2, 0x90, {60, 51});
    addEvent(song, 400, 2, 0x80, {60, 0});
    addEvent(song, 450, 2, 0x80, {60, 0});
    addEvent(song, 500, 1, 0x90, {62, 40});
    readySong(song);
    song.tracks[0].endTick = 1000;
  }
};

TEST_F(NoteIndexFollow, AMoveGivesWhatABuildGives) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, int>> notes;  // start, pitch
    int64_t ticks;
    int semitones;
  };
  const Case cases[] = {
      {"one note later across other events", {{0, 60}}, 150, 2},
      {"a note onto the tick where a note of its key ends", {{192, 60}}, -96, 0},
      {"the overlapping pair together, up an octave", {{300, 60}, {350, 60}}, 20, 12},
      {"to tick 0", {{96, 64}}, -96, -1},
      {"the note without an end, the song's end staying", {{500, 62}}, -100, 1},
      {"several rows at once, down", {{0, 60}, {96, 64}, {500, 62}}, 5, -3},
      {"past the song's end", {{96, 64}}, 2000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song song;
    build(song);
    NoteIndex index;
    index.build(song);
    const std::vector<NoteSpan> notes = notesAt(index, c.notes);
    ASSERT_EQ(notes.size(), c.notes.size());
    ASSERT_EQ(moveRefusal(song, index, notes, c.ticks, c.semitones), "");
    const IndexChange change = moveNotes(song, notes, c.ticks, c.semitones);
    const bool followed = index.followMove(song, notes, c.ticks, c.semitones, change);
    NoteIndex built;
    built.build(song);
    const uint32_t end = songEndTick(song);
    if (followed) {
      EXPECT_EQ(contents(index, end), contents(built, end));
    }
    // Only a move past the end of a song with a note reaching its end cannot be followed.
    EXPECT_EQ(followed, c.ticks != 2000);
  }
}

// A lone Note Off of E 6 on track 1 at 700: a move or resize of a note of its key over it is
// built again (the note would end there), one elsewhere is followed.
TEST_F(NoteIndexFollow, AnEndThatClosesNoNoteMakesItBuildAgainOnlyWhereANoteCrossesIt) {
  struct Case {
    const char* what;
    int64_t ticks;
    int semitones;
    bool resize;
    bool followed;
  };
  const Case cases[] = {
      {"moved over it", 554, 0, false, false},
      {"moved to end on its tick", 508, 0, false, false},
      {"moved over it on another key", 554, 1, false, true},
      {"moved elsewhere", 10, 0, false, true},
      {"lengthened over it", 600, 0, true, false},
      {"lengthened short of it", 400, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song song;
    build(song);
    addEvent(song, 700, 1, 0x80, {64, 0});
    readySong(song);
    NoteIndex index;
    index.build(song);
    const std::vector<NoteSpan> notes = notesAt(index, {{96, 64}});
    const bool followed =
        c.resize ? index.followResize(song, notes, c.ticks, resizeNotes(song, notes, c.ticks))
                 : index.followMove(song, notes, c.ticks, c.semitones,
                                    moveNotes(song, notes, c.ticks, c.semitones));
    EXPECT_EQ(followed, c.followed);
    NoteIndex built;
    built.build(song);
    if (followed) {
      EXPECT_EQ(contents(index, 1000), contents(built, 1000));
    }
  }
}

TEST_F(NoteIndexFollow, AResizeGivesWhatABuildGives) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, int>> notes;  // start, pitch
    int64_t ticks;
    bool followed;
  };
  const Case cases[] = {
      {"longer, its end past other events", {{0, 60}}, 90, true},
      {"shorter, to one tick", {{96, 64}}, -95, true},
      {"the overlapping pair, their ends crossing nothing", {{300, 60}, {350, 60}}, 10, true},
      {"the note without an end gets one: built again", {{500, 62}}, -400, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song song;
    build(song);
    NoteIndex index;
    index.build(song);
    const std::vector<NoteSpan> notes = notesAt(index, c.notes);
    ASSERT_EQ(resizeRefusal(song, index, notes, c.ticks), "");
    const IndexChange change = resizeNotes(song, notes, c.ticks);
    ASSERT_EQ(index.followResize(song, notes, c.ticks, change), c.followed);
    if (!c.followed) continue;
    NoteIndex built;
    built.build(song);
    EXPECT_EQ(contents(index, 1000), contents(built, 1000));
  }
}

TEST_F(NoteIndexFollow, ADeleteGivesWhatABuildGives) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint32_t, int>> notes;  // start, pitch
  };
  const Case cases[] = {
      {"the first note", {{0, 60}}},
      {"one of an overlapping pair", {{300, 60}}},
      {"the note without an end", {{500, 62}}},
      {"notes of three rows", {{96, 64}, {192, 60}, {350, 60}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Song song;
    build(song);
    NoteIndex index;
    index.build(song);
    const std::vector<NoteSpan> notes = notesAt(index, c.notes);
    ASSERT_EQ(notes.size(), c.notes.size());
    const IndexChange change = deleteNotes(song, notes);
    ASSERT_TRUE(index.followDelete(song, notes, change));
    NoteIndex built;
    built.build(song);
    EXPECT_EQ(contents(index, 1000), contents(built, 1000));
  }
}

TEST_F(NoteIndexFollow, AVelocityGivesWhatABuildGives) {
  Song song;
  build(song);
  NoteIndex index;
  index.build(song);
  const std::vector<NoteSpan> notes = notesAt(index, {{192, 60}, {350, 60}, {500, 62}});
  setNoteVelocity(song, notes, 7);
  ASSERT_TRUE(index.followVelocity(song, notes, 7));
  NoteIndex built;
  built.build(song);
  EXPECT_EQ(contents(index, 1000), contents(built, 1000));
}

// Blocks of many notes, moves over many rows and many positions: each followed move must match
// a build.
TEST(NoteIndexFollowRandom, ManyMovesOfADenseSongMatchABuild) {
  std::mt19937 random(3);
  Song song;
  for (int track = 1; track <= 3; ++track)
    for (uint32_t tick = 0; tick < 20000; tick += 10 + random() % 50) {
      const int pitch = 40 + int(random() % 8);
      addEvent(song, tick, track, 0x90, {pitch, int(1 + random() % 127)});
      addEvent(song, tick + 5 + random() % 5, track, 0x80, {pitch, 64});
    }
  readySong(song);
  song.tracks[0].endTick = 30000;
  NoteIndex index;
  index.build(song);
  int followed = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int pitch = 40 + int(random() % 8);
    std::vector<NoteSpan> notes;
    for (const NoteSpan& n : index.row(pitch))
      if (random() % 8 == 0) notes.push_back(n);
    const int64_t ticks = int64_t(random() % 41) - 20;
    const int semitones = int(random() % 5) - 2;
    if (!moveRefusal(song, index, notes, ticks, semitones).empty()) continue;
    const IndexChange change = moveNotes(song, notes, ticks, semitones);
    ASSERT_TRUE(index.followMove(song, notes, ticks, semitones, change));
    ++followed;
    NoteIndex built;
    built.build(song);
    ASSERT_EQ(contents(index, 30000), contents(built, 30000));
  }
  EXPECT_GT(followed, 5);
}

}  // namespace
}  // namespace duzidu::test
