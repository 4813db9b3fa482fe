#include "document/editResult.h"

#include <gtest/gtest.h>

#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu::test {
namespace {

TEST(MarkedRange, MarksAndSelectedTracks) {
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  Event* onTrack1 = addEvent(doc.song, 100, 1, 0x90, {60, 100});
  Event* onTrack2 = addEvent(doc.song, 100, 2, 0x90, {60, 100});
  Event* stray = addEvent(doc.song, 100, 2, 0x90, {61, 100});
  readySong(doc.song);
  stray->track = 7;  // beyond the track entries

  // Nothing marked, nothing selected: the whole song, every track.
  Range all = markedRange(doc);
  EXPECT_TRUE(all.wholeSong());
  EXPECT_TRUE(all.holdsTick(UINT32_MAX));
  EXPECT_TRUE(all.holds(*stray));

  doc.markFrom = 100;
  doc.markThru = 200;
  doc.song.tracks[1].flags |= trackSelected;
  Range marked = markedRange(doc);
  EXPECT_TRUE(marked.holds(*onTrack1));
  EXPECT_FALSE(marked.holds(*onTrack2));
  EXPECT_FALSE(marked.holds(*stray));
  EXPECT_TRUE(marked.holdsTick(100));
  EXPECT_FALSE(marked.holdsTick(99));
  EXPECT_FALSE(marked.holdsTick(200));  // the end is not part of the range

  // A reversed mark is the whole song, as in the editor.
  doc.markFrom = 300;
  EXPECT_TRUE(markedRange(doc).holdsTick(0));
}

}  // namespace
}  // namespace duzidu::test
