// Pairing Note Ons with their ends, and the index the notes view finds its notes through.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/smfFile.h"
#include "support/byteBuilder.h"
#include "support/noteSongs.h"
#include "tracks/noteIndex.h"
#include "tracks/noteText.h"

namespace duzidu::test {
namespace {

void load(const std::vector<uint8_t>& bytes, Song& song) {
  std::string error;
  ASSERT_TRUE(readSongBytes(bytes.data(), bytes.size(), "song.mid", song, &error)) << error;
}

TEST(NoteSpans, PairsAsTheTableSays) {
  for (const NoteSong& c : noteSongs()) {
    SCOPED_TRACE(c.name);
    Song song;
    load(c.file, song);
    std::vector<std::string> lines;
    for (const NoteSpan& note : pairNotes(song))
      lines.push_back(squeezeBlanks(noteLine(song, note)));
    EXPECT_EQ(lines, c.notes);
  }
}

TEST(NoteSpans, LineColumnsAreFixed) {
  Song song;
  load(noteSongs()[0].file, song);
  std::vector<NoteSpan> notes = pairNotes(song);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(noteLine(song, notes[0]), "    1  1 C 6           0         96         96 100  64");
  EXPECT_EQ(noteHeaderLine().size(), noteLine(song, notes[0]).size());
}

TEST(NoteSpans, TrackFilterKeepsOnlyItsTracks) {
  Song song;
  load(noteSongs()[3].file, song);  // a note on track 1 and on track 2
  std::vector<NoteSpan> notes = pairNotes(song, {false, false, true});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(song.eventIndex[notes[0].on]->track, 2);
}

// A song built in code, on track 0.
class NoteIndexTest : public ::testing::Test {
 protected:
  void note(uint32_t start, uint32_t end, int pitch = 60, int channel = 0) {
    events.push_back({start, 0x90 | channel, pitch, 100});
    events.push_back({end, 0x80 | channel, pitch, 64});
  }
  void build() {
    std::stable_sort(events.begin(), events.end(),
                     [](const Raw& a, const Raw& b) { return a.tick < b.tick; });
    for (const Raw& r : events) addEvent(song, r.tick, 0, uint8_t(r.status), {r.pitch, r.value});
    readySong(song);
    index.build(song);
  }
  // The bars of a pitch in [from, to) as "start-end" or "start-end*count".
  std::vector<std::string> bars(int pitch, uint32_t from, uint32_t to, uint32_t perColumn = 1) {
    std::vector<std::string> out;
    index.forEachBar(pitch, from, to, perColumn, [&](const NoteBar& bar) {
      std::string text = std::to_string(bar.start) + "-" + std::to_string(bar.end);
      if (bar.count > 1) text += "*" + std::to_string(bar.count);
      out.push_back(text);
    });
    return out;
  }
  struct Raw {
    uint32_t tick;
    int status, pitch, value;
  };
  std::vector<Raw> events;
  Song song;
  NoteIndex index;
};

TEST_F(NoteIndexTest, FindsTheNotesSoundingInAWindow) {
  // A long note from the start, then 200 short ones: the window must see the long one without
  // every short one before it being drawn.
  note(0, 100000, 60, 1);
  for (uint32_t i = 0; i < 200; ++i) note(1000 + i * 100, 1000 + i * 100 + 50);
  note(5000, 5200, 61);
  build();
  EXPECT_EQ(bars(60, 20000, 20300),
            (std::vector<std::string>{"0-100000", "20000-20050", "20100-20150", "20200-20250"}));
  // Notes ending at the window's start are outside it; a note starting at its end too.
  EXPECT_EQ(bars(61, 5200, 6000), std::vector<std::string>{});
  EXPECT_EQ(bars(61, 4000, 5000), std::vector<std::string>{});
  EXPECT_EQ(bars(61, 5199, 5200), std::vector<std::string>{"5000-5200"});
  EXPECT_EQ(bars(62, 0, 100000), std::vector<std::string>{});
}

TEST_F(NoteIndexTest, DenseZoomDrawsOneBarPerColumn) {
  for (uint32_t i = 0; i < 100; ++i) note(i * 10, i * 10 + 5);
  note(3, 400, 60, 1);  // starts in the first column, reaches far
  build();
  // Columns of 250 ticks from 0: four bars, each to the latest end of its notes.
  EXPECT_EQ(bars(60, 0, 1000, 250),
            (std::vector<std::string>{"0-400*26", "250-495*25", "500-745*25", "750-995*25"}));
  EXPECT_EQ(bars(60, 0, 1000, 1).size(), 101u);
}

TEST_F(NoteIndexTest, VeryDenseZoomsMakeBarsOfWholeBlocks) {
  // 1,000 notes of 2 ticks every 4 ticks, 250 to a column of 1,000 ticks: a block of 32 notes
  // (128 ticks) belongs to the column its first note starts in, and reaches to its last end.
  for (uint32_t i = 0; i < 1000; ++i) note(i * 4, i * 4 + 2);
  build();
  EXPECT_EQ(bars(60, 0, 4000, 1000), (std::vector<std::string>{"0-1022*256", "1024-2046*256",
                                                               "2048-3070*256", "3072-3998*232"}));
  // A window starting inside the song: the blocks before it are passed over, and the columns
  // count from its start.
  EXPECT_EQ(bars(60, 2100, 4000, 1000),
            (std::vector<std::string>{"2048-3198*288", "3200-3998*200"}));
}

TEST_F(NoteIndexTest, FindsTheNoteOfEitherEvent) {
  note(0, 96);
  note(48, 144);   // overlaps the first
  note(144, 200);  // starts where the second ends
  build();
  for (uint32_t i = 0; i < song.eventCount; ++i) {
    NoteRef ref = index.find(song, i);
    ASSERT_TRUE(ref.valid()) << i;
    const NoteSpan& n = index.at(ref);
    EXPECT_TRUE(n.on == i || n.off == i) << i;
  }
  EXPECT_EQ(index.size(), 3u);
  EXPECT_GE(index.bytes(), 3 * sizeof(NoteSpan));
}

}  // namespace
}  // namespace duzidu::test
