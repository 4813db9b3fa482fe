// The note edits on a song built in code: what each refuses, and that a note's two events stay
// paired whatever it does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/byteBuilder.h"
#include "tracks/noteEdits.h"
#include "tracks/noteText.h"

namespace duzidu::test {
namespace {

class NoteEditsTest : public ::testing::Test {
 protected:
  // Track 1, channel 1: C 6 at 0-96 and 192-288; track 2: C 6 at 96-192; track 1 channel 2:
  // D 6 at 0 without an end. The song ends at 384.
  NoteEditsTest() {
    addEvent(song, 0, 1, 0x90, {60, 100});
    addEvent(song, 0, 1, 0x91, {62, 80});
    addEvent(song, 96, 1, 0x80, {60, 64});
    addEvent(song, 96, 2, 0x90, {60, 70});
    addEvent(song, 192, 1, 0x90, {60, 90});
    addEvent(song, 192, 2, 0x80, {60, 64});
    addEvent(song, 288, 1, 0x80, {60, 64});
    addEvent(song, 384, 0, statusMeta, {}, metaEndOfTrack);
    refresh();
  }
  void refresh() {
    readySong(song);
    index.build(song);
  }
  // The note whose Note On is at the tick on the track.
  std::vector<NoteSpan> noteAt(uint32_t tick, int track) {
    for (const NoteSpan& note : pairNotes(song))
      if (note.start == tick && song.eventIndex[note.on]->track == track) return {note};
    ADD_FAILURE() << "no note at " << tick;
    return {};
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const NoteSpan& note : pairNotes(song)) out.push_back(noteLine(song, note));
    return out;
  }
  Song song;
  NoteIndex index;
};

TEST_F(NoteEditsTest, RefusalsSayWhy) {
  struct Case {
    const char* what;
    std::string refusal;
    const char* contains;  // empty: allowed
  };
  std::vector<NoteSpan> first = noteAt(0, 1);
  std::vector<NoteSpan> other = noteAt(96, 2);
  const Case cases[] = {
      {"move onto the later note of its key", moveRefusal(song, index, first, 150, 0), "overlap"},
      {"move to touch it", moveRefusal(song, index, first, 96, 0), ""},
      {"move onto another track's note", moveRefusal(song, index, other, 96, 0), ""},
      {"move before the song", moveRefusal(song, index, other, -97, 0), "before the song"},
      {"move off the keyboard", moveRefusal(song, index, first, 0, 68), "keyboard"},
      {"move to a free key", moveRefusal(song, index, first, 0, 67), ""},
      {"resize into the later note", resizeRefusal(song, index, first, 97), "overlap"},
      {"resize to touch it", resizeRefusal(song, index, first, 96), ""},
      {"resize to nothing", resizeRefusal(song, index, first, -96), "before it starts"},
      {"draw over a note", drawRefusal(song, index, {1, 0, 60, 250, 10, 100}), "overlap"},
      {"draw on another channel", drawRefusal(song, index, {1, 1, 60, 250, 10, 100}), ""},
      {"draw with no velocity", drawRefusal(song, index, {1, 0, 70, 0, 10, 0}), "range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.contains)
      EXPECT_NE(c.refusal.find(c.contains), std::string::npos) << c.refusal;
    else
      EXPECT_EQ(c.refusal, "");
  }
}

TEST_F(NoteEditsTest, MovesAndResizesKeepTheEventsPaired) {
  moveNotes(song, noteAt(0, 1), 24, 2);
  refresh();
  resizeNotes(song, noteAt(0, 1), 48);  // the note without an end gets one, past the song's end
  refresh();
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"    1  2 D 6           0        432        432  80  64",
                                      "    1  1 D 6          24        120         96 100  64",
                                      "    2  1 C 6          96        192         96  70  64",
                                      "    1  1 C 6         192        288         96  90  64"}));
  deleteNotes(song, noteAt(24, 1));
  refresh();
  EXPECT_EQ(song.eventCount, 7u);
  setNoteVelocity(song, noteAt(192, 1), 5);
  EXPECT_EQ(lines().back(), "    1  1 C 6         192        288         96   5  64");
}

}  // namespace
}  // namespace duzidu::test
