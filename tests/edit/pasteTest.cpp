#include "edit/paste.h"

#include "document/document.h"
#include "document/editBracket.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

class PasteTest : public EditTest {
 protected:
  // Copies every event of a song built by `build` with the given division, then starts the
  // destination song afresh.
  template <typename Build>
  void copyFrom(int16_t division, Build build) {
    guard.reset();
    doc.song.division = division;
    build();
    ready(doc);
    ASSERT_TRUE(copyToClipboard(doc));
    clearSong(doc.song);
    clearUndo(doc);
  }

  // The destination: tracks 0..2 with notes at 900, 1000, 1299, 1300 and 1500 on tracks 0 and
  // 2, and one on track 1 at 1100.
  void destination() {
    for (int track : {0, 2}) {
      for (uint32_t tick : {900u, 1000u, 1299u, 1300u, 1500u}) note(doc, tick, track, 40 + track);
    }
    note(doc, 1100, 1, 41);
    ready(doc);
  }

  std::vector<std::string> trackEvents(int track) {
    std::vector<std::string> out;
    for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
      if (e->track == track) out.push_back(std::to_string(e->tick) + " " +
                                           std::to_string(e->data()[0]));
    }
    return out;
  }

  bool pasted(int32_t merge = pasteBlend,
              PasteDestination destination = PasteDestination::OwnTracks) {
    return paste(doc, destination, merge).isDone();
  }

  // The clipboard: notes of key 80 on track 2 at ticks 100 and 400 (and one on track 0 when
  // asked), so its span is 300 ticks.
  void copySpan(bool withTrack0 = false) {
    copyFrom(96, [&] {
      ensureTrackCount(doc.song, 3);
      note(doc, 100, 2, 80);
      note(doc, 400, 2, 80);
      if (withTrack0) note(doc, 250, 0, 81);
    });
  }
};

TEST_F(PasteTest, MergeModesOverASpanOf300Ticks) {
  struct Case {
    int32_t merge;
    std::vector<std::string> track2;
  };
  const Case cases[] = {
      {pasteReplace, {"900 42", "1000 80", "1300 42", "1300 80", "1500 42"}},
      // An old event slid onto a pasted one's tick stays ahead of it.
      {pasteSlide, {"900 42", "1000 80", "1300 42", "1300 80", "1599 42", "1600 42", "1800 42"}},
      {pasteBlend,
       {"900 42", "1000 42", "1000 80", "1299 42", "1300 42", "1300 80", "1500 42"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.merge);
    copySpan();
    destination();
    doc.currentTick = 1000;
    ASSERT_TRUE(pasted(c.merge));
    EXPECT_EQ(trackEvents(2), c.track2);
    // Only the tracks that occur in the clipboard are affected.
    EXPECT_EQ(trackEvents(0), (std::vector<std::string>{"900 40", "1000 40", "1299 40",
                                                        "1300 40", "1500 40"}));
    EXPECT_EQ(doc.markFrom, 1000u);
    EXPECT_EQ(doc.markThru, 1300u);
    EXPECT_TRUE(indexIsCurrent(doc));
    EXPECT_FALSE(isSongBusy(doc));
  }
}

// A paste that slides the events after it slides the rest after the affected tracks too.
TEST_F(PasteTest, SlidePasteMovesTheAffectedTracksEnds) {
  copySpan();
  destination();
  for (TrackEntry& entry : doc.song.tracks) entry.endTick = 2000;
  doc.currentTick = 1000;
  ASSERT_TRUE(pasted(pasteSlide));
  EXPECT_EQ(doc.song.tracks[2].endTick, 2300u);
  EXPECT_EQ(doc.song.tracks[0].endTick, 2000u);
}

// Fault: a paste far past the song's end made a gap no file can hold; saving failed afterwards.
TEST_F(PasteTest, APasteThatWouldMakeAGapTooLongForAFileIsRefusedWhole) {
  copySpan();
  destination();
  const std::vector<std::string> before = events(doc);
  doc.currentTick = 0x10000000 + 2000;
  // The edit bracket takes it back after the fact and says why in its error box.
  pasted();
  EXPECT_EQ(events(doc), before);
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_FALSE(doc.modified);
  EXPECT_FALSE(canUndo(doc));
  EXPECT_EQ(guard.hooks.errors, std::vector<int>{0});
  EXPECT_TRUE(indexIsCurrent(doc));
  EXPECT_FALSE(isSongBusy(doc));

  doc.currentTick = 0x0FFFFFFF;  // the longest gap a file holds is still one
  EXPECT_TRUE(pasted());
  EXPECT_EQ(guard.hooks.errors.size(), 1u);
  EXPECT_TRUE(doc.modified);
}

TEST_F(PasteTest, TicksScaleToTheSongsDivision) {
  copyFrom(96, [&] {
    note(doc, 96, 0, 60);
    note(doc, 144, 0, 61);
  });
  doc.song.division = 192;
  note(doc, 0, 0, 30);
  ready(doc);
  doc.currentTick = 10;
  ASSERT_TRUE(pasted());
  EXPECT_EQ(trackEvents(0), (std::vector<std::string>{"0 30", "10 60", "106 61"}));
  EXPECT_EQ(doc.markThru, 106u);
  // Re-timed: the pasted events carry real times.
}

TEST_F(PasteTest, CurrentTrackDestinationTakesEverythingAndStillGrowsTheSong) {
  copySpan(true);
  ensureTrackCount(doc.song, 2);
  note(doc, 1000, 0, 40);
  note(doc, 1000, 1, 41);
  note(doc, 1200, 1, 41);
  ready(doc);
  doc.currentTick = 1000;
  doc.currentTrack = 1;
  ASSERT_TRUE(pasted(pasteReplace, PasteDestination::CurrentTrack));
  EXPECT_EQ(doc.song.trackCount, 3);
  EXPECT_EQ(trackEvents(0), std::vector<std::string>{"1000 40"});
  EXPECT_EQ(trackEvents(1), (std::vector<std::string>{"1000 80", "1150 81", "1300 80"}));
  EXPECT_TRUE(trackEvents(2).empty());
}

// Pasted and slid ticks went past 2^31, where the signed ordering put them at the song's start.
TEST_F(PasteTest, TicksStopBelow2To31) {
  copyFrom(96, [&] {
    note(doc, 0, 0, 80);
    note(doc, 0x60000000, 0, 81);
  });
  note(doc, 0x40000000, 0, 40);
  note(doc, 0x50000000, 0, 41);
  ready(doc);
  doc.currentTick = 0x40000000;
  ASSERT_TRUE(pasted(pasteSlide));
  EXPECT_EQ(trackEvents(0), (std::vector<std::string>{"1073741824 80", "2147483647 40",
                                                      "2147483647 41", "2147483647 81"}));
  EXPECT_EQ(doc.markThru, 0x7FFFFFFFu);
}

TEST_F(PasteTest, OneTickSpanReplacesNothingAndLandsAfterOldEvents) {
  copyFrom(96, [&] {
    note(doc, 50, 0, 80);
    note(doc, 50, 0, 81);
  });
  note(doc, 500, 0, 40);
  ready(doc);
  doc.currentTick = 500;
  ASSERT_TRUE(pasted(pasteReplace));
  EXPECT_EQ(trackEvents(0), (std::vector<std::string>{"500 40", "500 80", "500 81"}));
  EXPECT_EQ(doc.markFrom, 500u);
  EXPECT_EQ(doc.markThru, 500u);
}

TEST_F(PasteTest, EmptyClipboardOnlyGrowsTheTracks) {
  copyFrom(96, [&] {
    ensureTrackCount(doc.song, 4);
    note(doc, 0, 0, 60);
    doc.song.tracks[3].flags |= trackSelected;  // a selected track without events
  });
  note(doc, 10, 0, 40);
  ready(doc);
  doc.markFrom = 5;
  doc.markThru = 7;
  ASSERT_TRUE(pasted());
  EXPECT_EQ(doc.song.trackCount, 4);
  EXPECT_EQ(events(doc), std::vector<std::string>{"0 10 90 00 28 64"});
  EXPECT_EQ(doc.markThru, 7u);  // nothing pasted: the marks stay
  EXPECT_TRUE(doc.modified);
}

TEST_F(PasteTest, RefusalsLeaveTheSongAlone) {
  note(doc, 10, 0, 40);
  ready(doc);
  EXPECT_EQ(paste(doc, PasteDestination::OwnTracks, pasteBlend).reason,
            "the clipboard is empty");

  copySpan();
  note(doc, 10, 0, 40);
  ready(doc);
  const std::vector<std::string> before = events(doc);
  doc.currentTrack = -1;
  EXPECT_FALSE(pasted(pasteBlend, PasteDestination::CurrentTrack));
  doc.currentTrack = 0;
  ASSERT_TRUE(acquireSong(doc));  // a dialog holds the song
  EXPECT_EQ(paste(doc, PasteDestination::OwnTracks, pasteBlend).reason, songBusyReason);
  releaseSong(doc);
  setEventBufferMemoryLimit(64);  // no room for the undo snapshot
  EXPECT_FALSE(pasted());
  EXPECT_EQ(events(doc), before);
  EXPECT_EQ(doc.song.trackCount, 1);
  EXPECT_FALSE(isSongBusy(doc));
  EXPECT_FALSE(doc.modified);
}

}  // namespace
}  // namespace duzidu::test
