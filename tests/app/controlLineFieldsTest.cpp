#include "app/controlLineFields.h"

#include <gtest/gtest.h>

#include "document/appState.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;

// Division 96: 4/4 and 120 bpm from the start; from bar 3 (tick 768) 3/4 at 60 bpm; a note every
// quarter up to tick 1536.
void buildSong(Document& doc) {
  addEvent(doc.song, 0, 0, statusMeta, {0x04, 0x02, 0x18, 0x08}, metaTimeSignature);
  addEvent(doc.song, 0, 0, statusMeta, {0x07, 0xA1, 0x20}, metaTempo);
  addEvent(doc.song, 768, 0, statusMeta, {0x03, 0x02, 0x18, 0x08}, metaTimeSignature);
  addEvent(doc.song, 768, 0, statusMeta, {0x0F, 0x42, 0x40}, metaTempo);
  for (uint32_t tick = 0; tick <= 1536; tick += 96) addEvent(doc.song, tick, 1, 0x90, {60, 100});
  test::readySong(doc.song);
}

// Records what the fields would show at every refresh the core asks for.
struct FieldHooks : RecordingHooks {
  explicit FieldHooks(Document& doc) : doc(doc) {}
  Document& doc;
  std::vector<ControlLineTexts> shown;
  void documentChanged(uint32_t changes) override {
    RecordingHooks::documentChanged(changes);
    if (changes & (changeSong | changePosition | changeMarks))
      shown.push_back(controlLineTexts(doc));
  }
};

class ControlLineFieldsTest : public ::testing::Test {
 protected:
  ControlLineFieldsTest() {
    doc.setHooks(&hooks);
    buildSong(doc);
  }
  GlobalStateGuard guard;
  Document& doc = guard.doc;
  FieldHooks hooks{doc};
};

TEST_F(ControlLineFieldsTest, ShowTheTempoMeterAndMarksInEffectAtTheCursor) {
  ControlLineTexts start = controlLineTexts(doc);
  EXPECT_EQ(start.tempo, "120");
  EXPECT_EQ(start.timeSignature, "4/4");
  EXPECT_EQ(start.time, "00:00:00.000");
  EXPECT_EQ(start.position, "   1:01:0000");

  goToTick(doc, 960);  // two quarters into bar 3
  doc.markFrom = 768;
  doc.markThru = 1536;
  ControlLineTexts later = controlLineTexts(doc);
  EXPECT_EQ(later.tempo, "60");
  EXPECT_EQ(later.timeSignature, "3/4");
  EXPECT_EQ(later.position, "   3:03:0000");
  EXPECT_EQ(later.time, "00:00:06.000");
  EXPECT_EQ(later.markFrom, "   3:01:0000");
  EXPECT_EQ(later.markThru, "   5:03:0000");
  EXPECT_TRUE(later.showTime && later.showPosition);
}

// The typed field keeps its text while the cursor moves; every other field follows.
TEST_F(ControlLineFieldsTest, TypingATimeOrPositionMovesTheCursorButSparesTheTypedField) {
  controlLineTimeTyped(doc, "0:06");
  EXPECT_EQ(doc.currentTick, 960u);
  ASSERT_EQ(hooks.shown.size(), 1u);
  EXPECT_FALSE(hooks.shown[0].showTime);
  EXPECT_TRUE(hooks.shown[0].showPosition);
  EXPECT_EQ(hooks.shown[0].position, "   3:03:0000");
  EXPECT_EQ(doc.controlLineEditing, ControlLineEditing::Idle);

  controlLinePositionTyped(doc, "2:3:0");
  EXPECT_EQ(doc.currentTick, 384u + 192u);
  ASSERT_EQ(hooks.shown.size(), 2u);
  EXPECT_TRUE(hooks.shown[1].showTime);
  EXPECT_FALSE(hooks.shown[1].showPosition);
  EXPECT_EQ(hooks.shown[1].time, "00:00:03.000");
}

// "abc" moved the cursor to 0 and "99:99:99" to a wrapped position, and leaving the field
// put back its text without a word.
TEST_F(ControlLineFieldsTest, TextThatIsNoValueOfItsFieldMovesNothingAndIsRefusedWithAMessage) {
  controlLinePositionTyped(doc, "2:3:0");
  const uint32_t before = doc.currentTick;
  for (const char* typed : {"soon", "1:", "99:99:99"}) {
    controlLineTimeTyped(doc, typed);
    controlLinePositionTyped(doc, typed);
    EXPECT_EQ(doc.currentTick, before) << typed;
  }
  const std::string position =
      "Position must be BAR:BEAT:TICK with the beat and tick within the song's bar and beat.";
  const std::string time =
      "Time must be a time such as 00:01:30.250 (minutes and seconds below 60).";
  const std::string tempo =
      "Tempo must be a whole number from 4 to 60000000 (beats per minute).";
  struct Case {
    ControlLineField field;
    const char* text;
    std::string refusal;
  };
  const Case cases[] = {
      {ControlLineField::Position, "99:99:99", position},
      {ControlLineField::Position, "3:04:0000", position},  // bar 3 is in 3/4
      {ControlLineField::Position, "abc", position},
      {ControlLineField::Position, "3:03:0095", ""},
      {ControlLineField::Time, "abc", time},
      {ControlLineField::Time, "1:75", time},
      {ControlLineField::Time, "0:06.5", ""},
      {ControlLineField::Tempo, "abc", tempo},
      {ControlLineField::Tempo, "0", tempo},
      {ControlLineField::Tempo, "90", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(controlLineFieldRefusal(doc, c.field, c.text), c.refusal) << c.text;
  // What the fields show is always accepted.
  ControlLineTexts shown = controlLineTexts(doc);
  EXPECT_EQ(controlLineFieldRefusal(doc, ControlLineField::Position, shown.position), "");
  EXPECT_EQ(controlLineFieldRefusal(doc, ControlLineField::Time, shown.time), "");
  EXPECT_EQ(controlLineFieldRefusal(doc, ControlLineField::Tempo, shown.tempo), "");
}

// The tempo showed whole beats per minute of a truncated tempo: 117.6 bpm showed as 117.
TEST(TempoText, ShowsTheExactTempoWithOneDecimal) {
  struct Case {
    int tempo;  // microseconds per quarter note
    const char* text;
  } cases[] = {
      {510204, "117.6"}, {500000, "120"},  {499999, "120"}, {1000000, "60"},
      {0xFFFFFF, "3.6"}, {1, "60000000"}, {0, "60000000"},  // 0 runs as 1
  };
  for (const Case& c : cases) {
    Song song;
    song.division = 1024;
    addEvent(song, 10, 0, statusMeta, {c.tempo >> 16, c.tempo >> 8 & 0xFF, c.tempo & 0xFF},
             metaTempo);
    test::readySong(song);
    EXPECT_EQ(tempoText(song, 9), "120");
    EXPECT_EQ(tempoText(song, 10), c.text) << c.tempo;
  }
  Song noDivision;
  noDivision.division = 0;
  EXPECT_EQ(tempoText(noDivision, 0), "120");
  Song smpte;  // 25 frames of 40 ticks, a quarter note taken as half a second of them
  smpte.division = static_cast<int16_t>(0xE728);
  EXPECT_EQ(tempoText(smpte, 0), "120");
}

}  // namespace
}  // namespace duzidu
