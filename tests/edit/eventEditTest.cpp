#include "edit/eventEdit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/document.h"
#include "document/undoClipboard.h"
#include "events/eventFieldCheck.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/eventDialogFixture.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;
using test::LooseEvent;
using test::typeNamed;

// Format 1, two tracks, 96 ticks per quarter at 120 bpm (a beat lasts 500 ms).
class EventDialogOk : public ::testing::Test {
 protected:
  void SetUp() override {
    addEvent(doc.song, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
    note = addEvent(doc.song, 0, 1, 0x92, {60, 100});
    text = addEvent(doc.song, 96, 1, 0xFF, {}, 0x01);
    addEvent(doc.song, 192, 1, 0x82, {60, 0});
    retime();
  }
  void retime() {
    retimeSong(doc.song);
    rebuildIndex(doc.song);
  }
  EventDialogFields open(Event* edited) {
    EventDialogFields fields;
    openEventFields(fields, doc.song, *edited);
    return fields;
  }
  // The event that took the edited one's place, by its line in describeEvents.
  std::vector<std::string> events() { return describeEvents(doc.song); }

  GlobalStateGuard state;

  Document& doc = state.doc;
  Event* note = nullptr;
  Event* text = nullptr;
};

TEST_F(EventDialogOk, NoteOnTurnedIntoAController) {
  EventDialogFields fields = open(note);
  EXPECT_EQ(eventTypes[fields.type].text, std::string("Note On"));
  EXPECT_EQ(fields.parm1, "C 6 ");
  EXPECT_EQ(fields.parm2, "100");
  EXPECT_EQ(fields.channel, "3");
  EXPECT_EQ(fields.track, "1");
  EXPECT_EQ(fields.midiTime, "   1:01:0000");
  EXPECT_EQ(fields.realTime, "00:00:00.000");
  EXPECT_TRUE(fields.parm2Shown && fields.channelShown && fields.trackShown);

  // A notification of the type list puts the edited event's value back over what was typed.
  fields.parm2 = "99";
  fields.channel = "5";
  selectEventType(fields, doc.song, *note, fields.type);
  EXPECT_EQ(fields.parm2, "100");
  EXPECT_EQ(fields.channel, "3");

  selectEventType(fields, doc.song, *note, typeNamed("Controller"));
  EXPECT_EQ(fields.parm1Label, std::string("Controller:"));
  EXPECT_EQ(fields.parm2Label, std::string("Value:"));
  EXPECT_EQ(fields.parm1, "60");
  EXPECT_EQ(fields.parm2, "100");

  EXPECT_TRUE(applyEventFields(doc, note, fields).isDone());
  EXPECT_EQ(events()[1], "1 0 B2 00 3C 64");  // in the note's place
  EXPECT_TRUE(doc.modified);
  EXPECT_TRUE(canUndo(doc));
}

TEST_F(EventDialogOk, TypesWithoutChannelOrSecondParameterHideTheirFields) {
  EventDialogFields fields = open(text);
  EXPECT_EQ(fields.parm1Label, std::string("Text:"));
  EXPECT_EQ(fields.parm1, " ");
  EXPECT_FALSE(fields.parm2Shown);
  EXPECT_FALSE(fields.channelShown);
  // Ok without changes stores the blank the field showed.
  EXPECT_TRUE(applyEventFields(doc, text, fields).isDone());
  EXPECT_EQ(events()[2], "1 96 FF 01 20");
}

TEST_F(EventDialogOk, UnlistedMetaOpensAsSysExAndOkKeepsItsBytes) {
  Event* unknown = addEvent(doc.song, 192, 1, 0xFF, {1, 2}, 0x20);
  retime();
  EventDialogFields fields = open(unknown);
  EXPECT_EQ(eventTypes[fields.type].text, std::string("SysEx"));
  EXPECT_EQ(fields.parm1, "01 02 ");
  EXPECT_TRUE(applyEventFields(doc, unknown, fields).isDone());
  EXPECT_EQ(events().back(), "1 192 F0 00 01 02");
}

TEST_F(EventDialogOk, TimeFromTheRealTimeOrThePositionField) {
  // Both changed: the real time decides.
  EventDialogFields fields = open(note);
  fields.realTime = "00:00:01.000";
  fields.midiTime = "1:2:0";
  ASSERT_TRUE(applyEventFields(doc, note, fields).isDone());
  Event* moved = doc.song.eventIndex[3];
  EXPECT_EQ(moved->tick, 192u);
  EXPECT_EQ(moved->status, 0x92);

  // Only the position changed: the tick of that position, times recomputed from it.
  fields = open(moved);
  fields.midiTime = "1:2:0";
  ASSERT_TRUE(applyEventFields(doc, moved, fields).isDone());
  Event* again = nullptr;
  for (Event* e : doc.song.eventIndex)
    if (e->status == 0x92) again = e;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->tick, 96u);
  EXPECT_EQ(again->timeMs, 500u);
  EXPECT_EQ(tickToPosition(doc.song, again->tick), (MusicalTime{0, 1, 0}));
}

// Fault: the channel kept its low four bits, so 0 gave channel 16, 17 channel 1 and 99 channel 3.
TEST_F(EventDialogOk, ChannelFieldTakesOneToSixteenAndRefusesTheRest) {
  struct Case {
    const char* typed;
    int status;  // -1: refused
  } cases[] = {{"1", 0x90}, {"16", 0x9F}, {" 3 ", 0x92}, {"0", -1}, {"17", -1}, {"99", -1},
               {"x", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::string> before = events();
    EventDialogFields fields = open(note);
    fields.channel = c.typed;
    const EditResult result = applyEventFields(doc, note, fields);
    ASSERT_EQ(result.isDone(), c.status >= 0);
    if (c.status < 0) {
      EXPECT_EQ(result.reason, checkEventFields(fields, doc.song, *note).message);
      EXPECT_EQ(events(), before);
      continue;
    }
    note = doc.song.eventIndex[1];
    EXPECT_EQ(note->status, c.status);
  }
}

TEST_F(EventDialogOk, TrackFieldGrowsTheSongAndRefusesWhatNoTrackCanHold) {
  EventDialogFields fields = open(note);
  // Track 32767 would need a track count one past the 16-bit range: it wrapped negative.
  for (const char* typed : {"-1", "32767", "32768", "99999999999"}) {
    fields.track = typed;
    std::vector<std::string> before = events();
    EXPECT_FALSE(applyEventFields(doc, note, fields).isDone()) << typed;
    EXPECT_EQ(events(), before);
    EXPECT_FALSE(canUndo(doc));
    EXPECT_FALSE(doc.modified);
  }

  fields.track = "5";
  ASSERT_TRUE(applyEventFields(doc, note, fields).isDone());
  EXPECT_EQ(doc.song.trackCount, 6);
  EXPECT_EQ(doc.song.tracks.size(), 6u);
  EXPECT_EQ(events()[1], "5 0 92 00 3C 64");

  fields = open(doc.song.eventIndex[1]);
  fields.track = "32766";
  ASSERT_TRUE(applyEventFields(doc, doc.song.eventIndex[1], fields).isDone());
  EXPECT_EQ(doc.song.trackCount, 32767);
  EXPECT_EQ(doc.song.tracks.size(), 32767u);
}

TEST_F(EventDialogOk, FormatZeroHasNoTrackFieldAndPutsTheEventInTrackZero) {
  doc.song.format = 0;
  EventDialogFields fields = open(note);
  EXPECT_FALSE(fields.trackShown);
  fields.track = "5";
  ASSERT_TRUE(applyEventFields(doc, note, fields).isDone());
  EXPECT_EQ(events()[1], "0 0 92 00 3C 64");
  EXPECT_EQ(doc.song.trackCount, 2);
}

TEST_F(EventDialogOk, UntouchedFieldKeepsBytesItCannotShow) {
  std::vector<uint8_t> dump(60);
  for (size_t i = 0; i < dump.size(); ++i) dump[i] = static_cast<uint8_t>(i);
  std::string longText(200, 'y');
  LooseEvent sysExSource(0xF0, 0, dump);
  LooseEvent textSource(0xFF, 0x01, std::vector<uint8_t>(longText.begin(), longText.end()));
  for (LooseEvent* source : {&sysExSource, &textSource}) {
    Event* copy = copyEvent(source->e);
    copy->tick = 192;
    copy->track = 1;
    appendEvent(doc.song, copy);
  }
  retime();
  Event* sysEx = doc.song.eventIndex[4];
  Event* marker = doc.song.eventIndex[5];

  EventDialogFields fields = open(sysEx);
  ASSERT_TRUE(applyEventFields(doc, sysEx, fields).isDone());
  sysEx = doc.song.eventIndex[4];
  EXPECT_EQ(sysEx->length, 60u);
  EXPECT_TRUE(std::equal(dump.begin(), dump.end(), sysEx->data()));

  // The same text under another type: a Text turned Marker keeps all 200 characters.
  fields = open(marker);
  selectEventType(fields, doc.song, *marker, typeNamed("Marker"));
  ASSERT_TRUE(applyEventFields(doc, marker, fields).isDone());
  marker = doc.song.eventIndex[5];
  EXPECT_EQ(marker->metaType, 0x06);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(marker->data()), marker->length), longText);

  // A field the user changed is read as typed.
  fields = open(sysEx);
  fields.parm1 += "FF";
  ASSERT_TRUE(applyEventFields(doc, sysEx, fields).isDone());
  EXPECT_EQ(doc.song.eventIndex[4]->length, 53u);
}

TEST_F(EventDialogOk, TempoEditRetimesLaterEvents) {
  EventDialogFields fields = open(doc.song.eventIndex[0]);
  fields.parm1 = "60";
  ASSERT_TRUE(applyEventFields(doc, doc.song.eventIndex[0], fields).isDone());
  EXPECT_EQ(doc.song.eventIndex[2]->timeMs, 1000u);  // tick 96 now a second in
}

// A typed text is stored in the song's encoding; a character the encoding cannot hold is refused
// by name, or stored as UTF-8 with a warning when the dialog says so; an untouched text keeps its
// bytes, also those that do not decode.
TEST_F(EventDialogOk, TypedTextGoesIntoTheSongsEncoding) {
  doc.song.encoding.name = "Shift-JIS";
  Event* lyric = addEvent(doc.song, 96, 1, 0xFF, {0x82, 0xB3, 0xFF}, 0x05);  // "さ", a bad byte
  sortEvents(doc.song);
  retime();
  EventDialogFields untouched = open(lyric);
  ASSERT_TRUE(applyEventFields(doc, lyric, untouched).isDone());
  EXPECT_EQ(events()[3], "1 96 FF 05 82 B3 FF");

  Event* edited = doc.song.eventIndex[3];
  EventDialogFields fields = open(edited);
  fields.parm1 = "さくら";  // as the dialog hands back a typed text: UTF-8
  ASSERT_TRUE(applyEventFields(doc, edited, fields).isDone());
  EXPECT_EQ(events()[3], "1 96 FF 05 82 B3 82 AD 82 E7");
  EXPECT_TRUE(state.hooks.warnings.empty());

  edited = doc.song.eventIndex[3];
  fields = open(edited);
  fields.parm1 = "5 €";
  FieldRefusal refused = checkEventFields(fields, doc.song, *edited);
  EXPECT_EQ(refused.field, EventField::Parm1);
  EXPECT_NE(refused.message.find("\"€\" (U+20AC)"), std::string::npos) << refused.message;
  EXPECT_FALSE(applyEventFields(doc, edited, fields).isDone());

  fields.textAsUtf8 = true;
  ASSERT_TRUE(applyEventFields(doc, edited, fields).isDone());
  EXPECT_EQ(events()[3], "1 96 FF 05 35 20 E2 82 AC");
  ASSERT_EQ(state.hooks.warnings.size(), 1u);
  EXPECT_NE(state.hooks.warnings[0].find("UTF-8"), std::string::npos);
}

}  // namespace
}  // namespace duzidu
