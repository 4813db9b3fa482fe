/*
 * Checks the per-track summary and bar grid derived from a song's events: which event supplies
 * each track's name, port, channel, bank, patch, volume, pan and pitch, how each bar gets its
 * letter, and when the summary is recomputed. The fixture tests build events with TrackFixture
 * helpers, call ready(), then read summary(track) or the grid; letters() calls rebuildTrackSummary
 * itself before reading cells. Staleness is exercised both by poking event bytes directly and
 * through the acquireSong, beforeEdit, afterEdit bracket. The last test calls compareTracks on
 * hand-built summaries with no document.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "document/editBracket.h"
#include "tracks/trackFixture.h"
#include "tracks/trackSummary.h"

namespace duzidu::test {
namespace {

class TrackSummaryTest : public TrackFixture {
 protected:
  // The letters of a track's bars 0..count-1.
  std::string letters(int track, int count) {
    // Rebuilding only recomputes when the summary is marked stale, as
    // RebuildsOnlyAfterBeingMarkedStale shows, so this does not pick up bytes changed behind the
    // document's back.
    rebuildTrackSummary(doc);
    std::string out;
    // Each cell is a bit mask for bar b of the track; barLetter turns it into one character, for
    // example '-' for an empty bar and 'N' for notes only.
    for (int b = 0; b < count; b++) out += barLetter(barsGridCell(doc, b, track));
    return out;
  }
};

TEST_F(TrackSummaryTest, ValuesComeFromTheRightEventsOfEachTrack) {
  // Track 1: ports before the first channel message, the last of them wins; values up to the
  // first note; the name from anywhere, the first with text winning.
  port(0, 1, 0);
  // This port wins: the one at tick 30 comes after the first channel message (the bank select at
  // 20), so it is ignored.
  Event* secondPort = port(10, 1, 1);
  // The status low nibble 2 becomes t1.channel == 2; the bank select at 25 lies after the program
  // change and does not replace this bank 5.
  Event* bank = add(20, 1, 0xB2, {0, 5});
  Event* program = add(20, 1, 0xC2, {7});
  add(25, 1, 0xB2, {0, 9});
  port(30, 1, 3);
  Event* volume = add(30, 1, 0xB2, {7, 100});
  Event* pan = add(30, 1, 0xB2, {10, 64});
  // The first note closes the window for bank, patch, volume and pan, so the volume 50 and program
  // 9 at tick 50 are not shown.
  note(40, 1, 60, 2);
  add(50, 1, 0xB2, {7, 50});
  add(50, 1, 0xC2, {9});
  // The name lies after the note but is still taken; as the first with text it wins over "Other".
  Event* lead = name(60, 1, "Lead");
  name(70, 1, "Other");
  // Track 2: an empty name is replaced by a later one; a note off on channel 3 comes first, so
  // the program change after it gives nothing.
  name(80, 2, "");
  Event* bass = name(85, 2, "Bass");
  // The note off counts as the first note: its key 40 becomes t2.pitch, and the program change at
  // 100 after it leaves patch at -1.
  add(90, 2, 0x82, {40, 0});
  add(100, 2, 0xC0, {1});
  note(110, 2, 45, 0);
  // Track 3: a bank select after the first program change is ignored.
  add(120, 3, 0xC0, {4});
  add(130, 3, 0xB0, {0, 1});
  note(140, 3, 50);
  // Five tracks exist, so tracks 0 and 4 exist but have no events.
  tracks(5);  // track 4 has no events
  ready();

  const TrackSummary& t1 = summary(1);
  EXPECT_STREQ(t1.name, "Lead");
  EXPECT_EQ(t1.nameEvent, lead);
  EXPECT_EQ(t1.port, 1);
  EXPECT_EQ(t1.portEvent, secondPort);
  EXPECT_EQ(t1.channel, 2);
  EXPECT_EQ(t1.bank, 5);
  EXPECT_EQ(t1.bankEvent, bank);
  EXPECT_EQ(t1.patch, 7);
  EXPECT_EQ(t1.patchEvent, program);
  EXPECT_EQ(t1.volume, 100);
  EXPECT_EQ(t1.volumeEvent, volume);
  EXPECT_EQ(t1.pan, 64);
  EXPECT_EQ(t1.panEvent, pan);
  EXPECT_EQ(t1.pitch, 60);
  EXPECT_EQ(t1.hasNotes, 1);

  const TrackSummary& t2 = summary(2);
  EXPECT_STREQ(t2.name, "Bass");
  EXPECT_EQ(t2.nameEvent, bass);
  EXPECT_EQ(t2.channel, 2);
  EXPECT_EQ(t2.pitch, 40);
  EXPECT_EQ(t2.patch, -1);
  EXPECT_EQ(t2.port, -1);

  const TrackSummary& t3 = summary(3);
  EXPECT_EQ(t3.patch, 4);
  EXPECT_EQ(t3.bank, -1);
  EXPECT_EQ(t3.bankEvent, nullptr);

  // An empty track keeps an empty name, lastBar 0 and -1 in every number.
  for (int t : {0, 4}) {
    const TrackSummary& s = summary(t);
    EXPECT_EQ(s.name[0], 0);
    EXPECT_EQ(s.hasNotes, 0);
    EXPECT_EQ(s.lastBar, 0);
    for (int32_t v : {s.port, s.channel, s.bank, s.patch, s.volume, s.pan, s.pitch})
      EXPECT_EQ(v, -1);
  }
}

TEST_F(TrackSummaryTest, VolumeAfterTheFirstNoteIsNotShown) {
  note(0, 1, 60);
  add(10, 1, 0xB0, {7, 90});
  ready();
  EXPECT_EQ(summary(1).volume, -1);
  EXPECT_EQ(summary(1).volumeEvent, nullptr);
}

TEST_F(TrackSummaryTest, BarLettersFollowTheirPrecedence) {
  note(0, 1, 60);
  add(10, 1, 0xE0, {0, 64});                    // bar 0: notes and a pitch bend
  note(bar, 1, 60);
  // The tempo on track 0 gives that track lastBar 1; the same tempo on track 1 makes bar 1 read
  // 'O', as barLetter(BarNotes | BarOther) confirms below, while the pitch bend in bar 0 gives
  // 'C'.
  add(bar + 10, 0, statusMeta, {7, 161, 32}, metaTempo);
  add(bar + 10, 1, statusMeta, {7, 161, 32}, metaTempo);  // bar 1: notes and a tempo
  note(2 * bar, 1, 60);                         // bar 2: notes only
  // Tick 4 * bar + 5 stretches the song to five bars and leaves bar 3 empty.
  note(4 * bar + 5, 1, 62);                     // bar 3 empty, bar 4 notes
  tracks(3);
  ready();
  EXPECT_EQ(barCount(doc), 5);
  EXPECT_EQ(letters(1, 5), "CON-N");
  EXPECT_EQ(summary(1).lastBar, 4);
  EXPECT_EQ(letters(2, 5), "-----");
  EXPECT_EQ(summary(2).lastBar, 0);
  EXPECT_EQ(summary(0).lastBar, 1);
  // A bar or track outside the grid reads 0.
  EXPECT_EQ(barsGridCell(doc, 5, 1), 0u);   // outside the grid
  EXPECT_EQ(barsGridCell(doc, 0, 3), 0u);
  EXPECT_EQ(barLetter(BarNotes | BarOther), 'O');
}

TEST_F(TrackSummaryTest, SongWithoutEventsHasOneEmptyBar) {
  tracks(2);
  ready();
  EXPECT_EQ(barCount(doc), 1);
  EXPECT_EQ(barsGridCell(doc, 0, 1), 0u);
  EXPECT_EQ(summary(1).lastBar, 0);
  EXPECT_EQ(summary(1).pitch, -1);
}

TEST_F(TrackSummaryTest, NoTracksMeansNoArrays) {
  ready();
  EXPECT_EQ(trackSummary(doc, 0), nullptr);
  EXPECT_EQ(barCount(doc), 0);
  EXPECT_EQ(barsGridCell(doc, 0, 0), 0u);
}

TEST_F(TrackSummaryTest, RebuildsOnlyAfterBeingMarkedStale) {
  note(0, 1, 60);
  ready();
  EXPECT_FALSE(trackSummaryStale(doc));
  // The key is changed without the edit bracket, so nothing marks the summary stale and the
  // rebuild keeps 60.
  doc.song.firstEvent->data()[0] = 72;
  rebuildTrackSummary(doc);
  EXPECT_EQ(summary(1).pitch, 60);

  int refreshes = hooks.count("changed trackList");
  // Marking stale sends one "changed trackList" hook, and the next read sees key 72.
  markTrackSummaryStale(doc);
  EXPECT_EQ(hooks.count("changed trackList"), refreshes + 1);
  EXPECT_EQ(summary(1).pitch, 72);
}

TEST_F(TrackSummaryTest, EveryCompletedEditMarksItStale) {
  note(0, 1, 60);
  ready();
  ASSERT_FALSE(trackSummaryStale(doc));
  ASSERT_TRUE(acquireSong(doc));
  ASSERT_TRUE(beforeEdit(doc));
  doc.song.firstEvent->data()[0] = 72;
  // Completing the edit is what marks the summary stale.
  afterEdit(doc);
  EXPECT_TRUE(trackSummaryStale(doc));
  EXPECT_EQ(summary(1).pitch, 72);
}

TEST_F(TrackSummaryTest, LongNamesAreCutAndStopAtAZeroByte) {
  // 300 bytes come back as 255.
  name(0, 1, std::string(300, 'x'));
  name(0, 2, std::string("ab\0cd", 5));
  ready();
  EXPECT_EQ(std::strlen(summary(1).name), 255u);
  EXPECT_STREQ(summary(2).name, "ab");
}

TEST_F(TrackSummaryTest, EventsOfTracksBeyondTheCountAreIgnored) {
  note(0, 1, 60);
  // Track 7 lies past the track count, so its note neither changes track 1 nor gets a summary.
  note(bar, 1, 62)->track = 7;  // a stray track number must not reach past the arrays
  ready();
  EXPECT_EQ(summary(1).pitch, 60);
  EXPECT_EQ(trackSummary(doc, 7), nullptr);
}

TEST(TrackOrdering, ComparesByEachCriterion) {
  auto with = [](int port, int channel, const char* name, int pitch) {
    TrackSummary s = emptyTrackSummary();
    s.port = port;
    s.channel = channel;
    std::strcpy(s.name, name);
    s.pitch = pitch;
    return s;
  };
  struct Case {
    TrackSummary a, b;
    int criterion;
    int expected;  // sign, ascending
  };
  // For pitch, a higher pitch sorts first and -1 sorts last; names compare as unsigned bytes, so
  // 'a' (97) follows 'B' (66) and 0xE9 follows 'z'.
  const Case cases[] = {
      {with(-1, 5, "", -1), with(0, 0, "", -1), SortPortChannel, -1},
      {with(1, 2, "", -1), with(1, 3, "", -1), SortPortChannel, -1},
      {with(1, 3, "", -1), with(1, 3, "", -1), SortPortChannel, 0},
      {with(0, -1, "", -1), with(5, 0, "", -1), SortChannelPort, -1},
      {with(2, 4, "", -1), with(1, 4, "", -1), SortChannelPort, 1},
      {with(0, 0, "", -1), with(0, 0, "A", -1), SortName, -1},
      {with(0, 0, "a", -1), with(0, 0, "B", -1), SortName, 1},
      {with(0, 0, "\xE9", -1), with(0, 0, "z", -1), SortName, 1},  // unsigned bytes
      {with(0, 0, "", 72), with(0, 0, "", 60), SortPitch, -1},
      {with(0, 0, "", -1), with(0, 0, "", 0), SortPitch, 1},
  };
  for (const Case& c : cases) {
    int up = compareTracks(c.a, c.b, c.criterion, false);
    int down = compareTracks(c.a, c.b, c.criterion, true);
    // Only the sign is compared, since compareTracks may return any magnitude.
    EXPECT_EQ((up > 0) - (up < 0), c.expected) << "criterion " << c.criterion;
    // Descending must flip the sign, and equal summaries stay at 0.
    EXPECT_EQ((down > 0) - (down < 0), -c.expected) << "criterion " << c.criterion;
  }
}

}  // namespace
}  // namespace duzidu::test
