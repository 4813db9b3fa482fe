// Changes made in place must leave the song event for event as the full passes (set the ticks,
// append, stable sort, timing pass, index rebuild) leave it: order at ties, times, index.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "model/eventsInPlace.h"
#include "model/timing.h"
#include "support/byteBuilder.h"

namespace duzidu::test {
namespace {

// Division 96. Track 0: tempos at 0 and 100 (so times differ before and after), a text at 100.
// Tracks 1 to 3: notes and controllers, several on ticks 0, 50, 100 and 200 on more than one
// track, two events of track 1 on tick 100. Track ends at 400 (track 0) and 300 (track 3).
void buildSong(Song& song) {
  // Events are added in tick order; the cases below name events by their positions 0 to 16 after
  // readySong has sorted them.
  addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(song, 0, 1, 0x90, {60, 100});
  addEvent(song, 0, 2, 0x91, {48, 90});
  addEvent(song, 10, 1, 0xB0, {7, 100});
  addEvent(song, 50, 1, 0x80, {60, 64});
  addEvent(song, 50, 1, 0x90, {62, 100});
  addEvent(song, 50, 2, 0x81, {48, 64});
  addEvent(song, 100, 0, statusMeta, {0x03, 0xD0, 0x90}, metaTempo);
  addEvent(song, 100, 0, statusMeta, {'x'}, 0x01);
  addEvent(song, 100, 1, 0x80, {62, 64});
  addEvent(song, 100, 1, 0x90, {64, 80});
  addEvent(song, 100, 3, 0xB2, {10, 5});
  addEvent(song, 150, 2, 0x91, {50, 70});
  addEvent(song, 200, 1, 0x80, {64, 0});
  addEvent(song, 200, 2, 0x91, {50, 0});
  addEvent(song, 200, 3, 0xE2, {0, 64});
  addEvent(song, 250, 2, 0x91, {52, 60});
  readySong(song);
  // The track ends are set after readySong, so the song is read with these ends from here on.
  song.tracks[0].endTick = 400;
  song.tracks[3].endTick = 300;
}

// Adds each event's time and any index mismatch to its description, then a summary line. Comparing
// two results therefore catches differences in order, time, index, the time map or warnings.
std::vector<std::string> state(const Song& song) {
  std::vector<std::string> out = describeEvents(song);
  size_t i = 0;
  for (const Event* e = song.firstEvent; e; e = e->next(), ++i) {
    out[i] += " @" + std::to_string(e->timeMs);
    // The size test comes before eventIndex[i], so a short index is reported rather than read past
    // its end.
    if (e->index != i || i >= song.eventIndex.size() || song.eventIndex[i] != e)
      out[i] += " index wrong";
  }
  if (song.eventIndex.size() != song.eventCount) out.push_back("index size wrong");
  out.push_back("map " + std::to_string(song.timeMap.valid) + " tempos " +
                std::to_string(song.timeMap.tempos.size()) + " warnings " +
                std::to_string(song.warnings));
  return out;
}

struct TwoSongs {
  // Both songs are built the same way, so equal positions name matching events in the two songs.
  TwoSongs() {
    buildSong(inPlace);
    buildSong(full);
  }
  Song inPlace;
  Song full;
};

// The change in place also says which positions it changed, for the note index: every event whose
// position changed, with its old and new position, and no other.
void expectMovedPositions(const Song& song, const std::map<const Event*, uint32_t>& before,
                          const IndexChange& change) {
  ASSERT_TRUE(change.inPlace);
  std::vector<std::pair<uint32_t, uint32_t>> expected;
  // The expected list comes in new-position order as (old, new) pairs for moved events only, so
  // change.moved must match in both order and content.
  for (uint32_t i = 0; i < song.eventIndex.size(); ++i)
    if (before.at(song.eventIndex[i]) != i) expected.push_back({before.at(song.eventIndex[i]), i});
  EXPECT_EQ(change.moved, expected);
}

TEST(EventsInPlace, MovesGiveWhatTheFullPassesGive) {
  struct Case {
    const char* what;
    // Positions refer to the song before any move. All of a case's moves are gathered before
    // either song changes.
    std::vector<std::pair<uint32_t, uint32_t>> moves;  // (position, new tick)
    bool inPlace = true;
  };
  const Case cases[] = {
      {"later onto a tick where every track has events", {{2, 100}}},
      {"earlier onto a tick with events of its own track: after them", {{13, 100}}},
      {"later onto a tick with events of its own track: before them", {{3, 100}}},
      {"across most of the song", {{1, 240}}},
      {"to tick 0, after the events of its track there", {{12, 0}}},
      {"the first event past the song's end and the track ends", {{1, 5000}}},
      {"the last event to the start", {{16, 0}}},
      {"a note crossing other events, its two events together", {{5, 160}, {9, 210}}},
      {"two events of a track to one tick from both sides", {{3, 150}, {13, 150}}},
      {"two events of one track to one tick, order kept", {{4, 220}, {5, 220}}},
      {"events swapping sides", {{1, 200}, {13, 0}, {6, 10}}},
      {"one event to its own tick: nothing changes", {{9, 100}}},
      {"every note event one tick on",
       {{1, 1}, {2, 1}, {4, 51}, {5, 51}, {6, 51}, {9, 101}, {10, 101}, {12, 151}, {13, 201},
        {14, 201}, {16, 251}}},
      {"a tempo: the full passes", {{7, 20}}, false},
  };
  // The last case moves a tempo. The in-place call must report that it did not work in place, yet
  // the states must still match the full passes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoSongs songs;
    std::map<const Event*, uint32_t> before;
    // Old positions are taken before the move, because the move renumbers the index.
    for (uint32_t i = 0; i < songs.inPlace.eventCount; ++i) before[songs.inPlace.eventIndex[i]] = i;
    std::vector<TickMove> moves;
    for (auto [position, tick] : c.moves) {
      moves.push_back({songs.inPlace.eventIndex[position], tick});
      // The full song only gets its raw tick changed here; readySong re-sorts and re-times it
      // afterward.
      songs.full.eventIndex[position]->tick = tick;
    }
    IndexChange change = moveEventsInPlace(songs.inPlace, moves);
    readySong(songs.full);
    EXPECT_EQ(state(songs.inPlace), state(songs.full));
    EXPECT_EQ(change.inPlace, c.inPlace);
    if (c.inPlace) expectMovedPositions(songs.inPlace, before, change);
  }
}

TEST(EventsInPlace, InsertsAndRemovalsGiveWhatTheFullPassesGive) {
  struct New {
    uint32_t tick;
    int track;
  };
  struct Case {
    const char* what;
    std::vector<New> added;
    std::vector<uint32_t> removed;  // positions
  };
  const Case cases[] = {
      {"after the events of its tick and track", {{100, 1}}, {}},
      {"at tick 0 and past the end, given out of order", {{900, 2}, {0, 3}, {0, 0}}, {}},
      {"two on one tick and track keep the order given", {{50, 2}, {50, 2}}, {}},
      {"on a new track", {{120, 5}}, {}},
      {"the first, a middle and the last event", {}, {0, 8, 16}},
      {"every event", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoSongs songs;
    std::vector<Event*> added;
    uint8_t value = 1;
    for (const New& n : c.added) {
      const uint8_t data[2] = {7, value++};
      added.push_back(makeEvent(n.tick, n.track, 0xB0, 0, data, 2));
      // Track 5 does not exist yet, so both songs are widened first; added events are new copies
      // that are not yet in either song.
      ensureTrackCount(songs.inPlace, n.track + 1);
      ensureTrackCount(songs.full, n.track + 1);
      appendEvent(songs.full, makeEvent(n.tick, n.track, 0xB0, 0, data, 2));
    }
    std::vector<Event*> removed, removedFull;
    // Removal shifts positions, so all events to remove are resolved from the original positions
    // first.
    for (uint32_t position : c.removed) {
      removed.push_back(songs.inPlace.eventIndex[position]);
      removedFull.push_back(songs.full.eventIndex[position]);
    }
    for (Event* e : removedFull) removeEvent(songs.full, e);
    // Inserts run before removals; neither list touches the events of the other.
    if (!added.empty()) {
      EXPECT_TRUE(insertEventsInPlace(songs.inPlace, added).inPlace);
    }
    if (!removed.empty()) removeEventsInPlace(songs.inPlace, removed);
    readySong(songs.full);
    EXPECT_EQ(state(songs.inPlace), state(songs.full));
  }
}

// Many random moves of a larger song, ties everywhere: each must match the full passes.
TEST(EventsInPlace, RandomMovesOfADenseSongMatchTheFullPasses) {
  // Fixed seeds make every round repeatable.
  std::mt19937 random(20);
  auto make = [](Song& song) {
    // The notes generator is seeded inside make, so both songs get the same 300 notes.
    std::mt19937 notes(7);
    addEvent(song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
    addEvent(song, 30, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
    for (int i = 0; i < 300; ++i)
      addEvent(song, notes() % 60, int(notes() % 4) + 1, 0x90, {int(notes() % 128), 1});
    readySong(song);
  };
  Song inPlace, full;
  make(inPlace);
  make(full);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::map<const Event*, uint32_t> before;
    for (uint32_t i = 0; i < inPlace.eventCount; ++i) before[inPlace.eventIndex[i]] = i;
    std::vector<TickMove> moves;
    std::vector<uint32_t> taken;
    for (int n = int(random() % 6) + 1; n-- > 0;) {
      const uint32_t position = random() % inPlace.eventCount;
      // Timing metas are skipped so that every round stays in place, as expectMovedPositions
      // requires. A position drawn twice is skipped, so a round can end with fewer moves than
      // drawn, or none.
      if (inPlace.eventIndex[position]->isTimingMeta() ||
          std::find(taken.begin(), taken.end(), position) != taken.end())
        continue;
      taken.push_back(position);
      // Ticks up to 69 can take events past every original tick.
      const uint32_t tick = random() % 70;
      moves.push_back({inPlace.eventIndex[position], tick});
      full.eventIndex[position]->tick = tick;
    }
    const IndexChange change = moveEventsInPlace(inPlace, moves);
    readySong(full);
    // This is an ASSERT because each round starts from the state the last round left.
    ASSERT_EQ(state(inPlace), state(full));
    expectMovedPositions(inPlace, before, change);
  }
}

}  // namespace
}  // namespace duzidu::test
