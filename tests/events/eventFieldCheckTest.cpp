/*
 * Checks the validation that guards the Event dialog. parameterTextValid judges one field's text
 * against its ParmKind. checkEventFields judges a whole EventDialogFields set, opened from a
 * song's event by openEventFields, and returns a FieldRefusal naming the failing field with a
 * message. Unlike the dialog's parsers, which clamp or mask, these checks refuse malformed or
 * out-of-range text. eventFromFields builds a new event from accepted fields, and the caller frees
 * it.
 */
#include <gtest/gtest.h>

#include "events/eventFieldCheck.h"
#include "model/timing.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;

// Fault: the Event dialog masked or replaced whatever was typed (note "60" gave note 0, "x" gave
// 0, velocity 200 gave 72, tempo 1 gave 6 bpm); each kind now takes its own form and range.
TEST(EventFieldCheck, EachKindTakesItsFormAndRange) {
  struct Case {
    ParmKind kind;
    const char* text;
    bool valid;
  };
  // Traced ranges: Note runs from C 1 to G 11 and needs a letter name, so "60" fails. SecondByte
  // and SevenBit take whole numbers 0..127, blanks around allowed but trailing letters not. Patch
  // 1..128 and Port 1..256 count from one. Tempo's floor is 4 because 60000000/16777215, the
  // 24-bit maximum, is about 3.58. HexBytes takes pairs split by blanks or commas, and a
  // three-digit run fails. SmpteTime needs hours under 24 and minutes under 60.
  const Case cases[] = {
      {ParmKind::Note, "C 6", true},
      {ParmKind::Note, " C#4 ", true},
      {ParmKind::Note, "g11", true},
      {ParmKind::Note, "G#11", false},
      {ParmKind::Note, "60", false},
      {ParmKind::Note, "H 4", false},
      {ParmKind::Note, "C 0", false},
      {ParmKind::Note, "", false},
      {ParmKind::SecondByte, " 100 ", true},
      {ParmKind::SecondByte, "127", true},
      {ParmKind::SecondByte, "200", false},
      {ParmKind::SecondByte, "x", false},
      {ParmKind::SecondByte, "-1", false},
      {ParmKind::SecondByte, " ", false},
      {ParmKind::SecondByte, "12x", false},
      {ParmKind::SevenBit, "0", true},
      {ParmKind::Patch, "1", true},
      {ParmKind::Patch, "0", false},
      {ParmKind::Patch, "128", true},
      {ParmKind::Port, "256", true},
      {ParmKind::Port, "257", false},
      {ParmKind::FourteenBit, "16383", true},
      {ParmKind::FourteenBit, "16384", false},
      {ParmKind::Number16, "65535", true},
      {ParmKind::Number16, "65536", false},
      {ParmKind::Tempo, "4", true},
      {ParmKind::Tempo, "3", false},
      {ParmKind::Tempo, "1", false},
      {ParmKind::Tempo, "0", false},
      {ParmKind::Tempo, "60000000", true},
      {ParmKind::Tempo, "60000001", false},
      {ParmKind::Tempo, "", false},
      {ParmKind::HexBytes, "F0 7e,01 F7", true},
      {ParmKind::HexBytes, "", true},
      {ParmKind::HexBytes, "F0G", false},
      {ParmKind::HexBytes, "123", false},
      {ParmKind::Text, "anything at all", true},
      {ParmKind::Key, "C", true},
      {ParmKind::Key, "3 Flats", true},
      {ParmKind::Key, "1 Sharp ", true},
      {ParmKind::Key, "7 s", true},
      {ParmKind::Key, "8 Flats", false},
      {ParmKind::Key, "3", false},
      {ParmKind::Key, "Flats", false},
      {ParmKind::KeyMode, "minor", true},
      {ParmKind::KeyMode, " MAJOR", true},
      {ParmKind::KeyMode, "moll", false},
      {ParmKind::TimeSignature, "6/8", true},
      {ParmKind::TimeSignature, "6/ 8", true},
      {ParmKind::TimeSignature, "3/5", false},
      {ParmKind::TimeSignature, "0/4", false},
      {ParmKind::TimeSignature, "4/512", false},
      {ParmKind::TimeSignature, "4", false},
      {ParmKind::Metronome, "24/8", true},
      {ParmKind::Metronome, "24/256", false},
      {ParmKind::SmpteTime, "01:02:03", true},
      {ParmKind::SmpteTime, "24:00:00", false},
      {ParmKind::SmpteTime, "1:60:00", false},
      {ParmKind::SmpteFrames, "29/99", true},
      {ParmKind::SmpteFrames, "30/00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string what;
    // what receives the refusal message, and the next check requires it to be empty exactly when
    // the text is valid.
    EXPECT_EQ(parameterTextValid(c.kind, c.text, &what), c.valid);
    EXPECT_EQ(what.empty(), c.valid);
  }
}

// At tick 384, one bar of 384 ticks in, the note shows as 2:1:0. Its Note Off at 800 completes the
// song. readySong runs after both events are added and before the fields are opened.
class EventFieldCheckTest : public ::testing::Test {
 protected:
  // 4/4 at division 96: a bar of 384 ticks; a note on track 1 at 2:1:0.
  EventFieldCheckTest() {
    song.format = 1;
    note = addEvent(song, 384, 1, 0x90, {60, 100});
    addEvent(song, 800, 1, 0x80, {60, 0});
    test::readySong(song);
    openEventFields(fields, song, *note);
  }
  // A default FieldRefusal tests false, which is what UntouchedFieldsPass expects of fields left
  // as opened.
  FieldRefusal check() { return checkEventFields(fields, song, *note); }

  Song song;
  // Returned by addEvent into song; the fixture never frees it.
  Event* note;
  EventDialogFields fields;
};

TEST_F(EventFieldCheckTest, UntouchedFieldsPass) { EXPECT_FALSE(check()); }

// Each case edits one field and expects that field refused; a null message leaves the text
// unchecked. A beat is 96 ticks, so "2:1:96" names a tick count equal to a whole beat and is
// refused. "1:75" fails on 75 seconds, while "2.5" passes as real time and " 3:02:0005 " passes
// with padding.
TEST_F(EventFieldCheckTest, RefusalNamesTheFieldAndItsRange) {
  struct Case {
    std::string EventDialogFields::*field;
    const char* text;
    EventField refused;
    const char* message;
  };
  const Case cases[] = {
      {&EventDialogFields::parm1, "60", EventField::Parm1,
       "Note must be a note name from C 1 to G 11, such as C 6 or C#4."},
      {&EventDialogFields::parm2, "200", EventField::Parm2,
       "Velocity must be a whole number from 0 to 127."},
      {&EventDialogFields::channel, "99", EventField::Channel,
       "Channel must be a whole number from 1 to 16."},
      {&EventDialogFields::track, "x", EventField::Track,
       "Track must be a whole number from 0 to 32766."},
      {&EventDialogFields::midiTime, "99999:99:9999", EventField::MidiTime, nullptr},
      {&EventDialogFields::midiTime, "2:5:0", EventField::MidiTime, nullptr},   // no beat 5 in 4/4
      {&EventDialogFields::midiTime, "2:1:96", EventField::MidiTime, nullptr},  // a beat is 96
      {&EventDialogFields::midiTime, "two", EventField::MidiTime, nullptr},
      {&EventDialogFields::realTime, "1:75", EventField::RealTime, nullptr},
      {&EventDialogFields::realTime, "soon", EventField::RealTime, nullptr},
      {&EventDialogFields::midiTime, " 3:02:0005 ", EventField::None, nullptr},
      {&EventDialogFields::midiTime, "0:0:0", EventField::None, nullptr},  // 0 counts as 1
      {&EventDialogFields::realTime, "2.5", EventField::None, nullptr},
      {&EventDialogFields::parm1, "D#4", EventField::None, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Reopening before each edit keeps one case's change from carrying into the next.
    openEventFields(fields, song, *note);
    // A pointer to member lets one table target any of the string fields.
    fields.*c.field = c.text;
    FieldRefusal refusal = check();
    EXPECT_EQ(refusal.field, c.refused) << refusal.message;
    if (c.message) {
      EXPECT_EQ(refusal.message, c.message);
    }
  }
}

// Fault: a Tempo field shown as 3 bpm (the 24-bit maximum) wrote 6 bpm back on an Ok that changed
// something else; an untouched parameter keeps the event's bytes.
TEST_F(EventFieldCheckTest, UntouchedTempoKeepsItsBytes) {
  // 0xFFFFFF microseconds per quarter is about 3.58 bpm, shown as "3". Writing "3" back would need
  // 20000000 microseconds, which exceeds 24 bits, so an unedited field must keep the event's own
  // bytes.
  Event* slow = addEvent(song, 0, 0, statusMeta, {0xFF, 0xFF, 0xFF}, metaTempo);
  test::readySong(song);
  openEventFields(fields, song, *slow);
  EXPECT_EQ(fields.parm1, "3");
  EXPECT_FALSE(checkEventFields(fields, song, *slow));
  // The built event is new and freed here; its data must equal the original three bytes.
  Event* built = eventFromFields(fields, song, *slow);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(built->data(), built->data() + built->length),
            (std::vector<uint8_t>{0xFF, 0xFF, 0xFF}));
  freeEvent(built);
  fields.parm1 = " 3";  // typed, not as shown: refused
  // Once edited, "3" is judged as typed and falls below the Tempo floor of 4.
  EXPECT_EQ(checkEventFields(fields, song, *slow).field, EventField::Parm1);
}

}  // namespace
}  // namespace duzidu
