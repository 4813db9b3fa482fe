#include "events/eventDialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/document.h"
#include "model/eventBuffer.h"
#include "model/timing.h"
#include "support/byteBuilder.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::describeEvents;

std::string hex(const Event& e) {
  std::string out;
  char pair[4];
  for (uint32_t i = 0; i < e.length; ++i) {
    std::snprintf(pair, sizeof pair, i ? " %02X" : "%02X", e.data[i]);
    out += pair;
  }
  return out;
}

int typeNamed(const char* text) {
  int type = eventTypeByText(text);
  EXPECT_GE(type, 0) << text;
  return type;
}

// An unlinked event with the given status, meta type and data.
struct LooseEvent {
  LooseEvent(uint8_t status, uint8_t meta, const std::vector<uint8_t>& data) {
    e = newEvent(static_cast<uint32_t>(data.size()));
    *e = Event{};
    e->data = reinterpret_cast<uint8_t*>(e + 1);
    e->length = static_cast<uint32_t>(data.size());
    e->status = status;
    e->metaType = meta;
    for (size_t i = 0; i < data.size(); ++i) e->data[i] = data[i];
  }
  ~LooseEvent() { freeEvent(e); }
  Event* e;
};

TEST(EventDialogTypes, TypeFoundForAnEvent) {
  struct Case {
    uint8_t status, meta;
    const char* type;
  } cases[] = {
      {0x93, 0, "Note On"},       {0x80, 0, "Note Off"},     {0xEF, 0, "Pitch Wheel"},
      {0xF0, 0, "SysEx"},         {0xF7, 0, "SysEx cont."},  {0xF1, 0, "SysEx"},
      {0xFF, 0x20, "SysEx"},      {0xFF, 0x51, "Tempo"},     {0xFF, 0x03, "Track Name"},
      {0xFF, 0x7F, "Proprietary"}, {0xFF, 0x00, "Sequence Number"},
  };
  for (const Case& c : cases) {
    LooseEvent event(c.status, c.meta, {});
    EXPECT_EQ(eventTypes[eventTypeOf(*event.e)].text, std::string(c.type))
        << std::hex << int(c.status) << " " << int(c.meta);
  }
}

TEST(EventDialogFieldText, TextFromTheEditedEvent) {
  std::vector<uint8_t> sixty(60, 0x41);
  std::string twoHundred(200, 'x');
  struct Case {
    uint8_t status, meta;
    std::vector<uint8_t> data;
    ParmKind kind;
    std::string text;
  } cases[] = {
      {0x90, 0, {60, 100}, ParmKind::Note, "C 6 "},
      {0x90, 0, {60, 0xE4}, ParmKind::SecondByte, "100"},
      {0x90, 0, {60}, ParmKind::SecondByte, " "},
      {0xC0, 0, {0x85}, ParmKind::Patch, "6"},
      {0xE0, 0, {0x00, 0x40}, ParmKind::FourteenBit, "8192"},
      {0xFF, 0x00, {1, 2}, ParmKind::Number16, "258"},
      {0xFF, 0x01, {}, ParmKind::Text, " "},
      {0xFF, 0x01, {'h', 'i'}, ParmKind::Text, "hi"},
      {0xFF, 0x7F, {}, ParmKind::HexBytes, ""},
      {0xF0, 0, {0x7E, 0x0A, 0xF7}, ParmKind::HexBytes, "7E 0A F7 "},
      {0xFF, 0x21, {0}, ParmKind::Port, "1"},
      {0xFF, 0x51, {0x07, 0xA1, 0x20}, ParmKind::Tempo, "120"},
      {0xFF, 0x51, {0, 0, 0}, ParmKind::Tempo, " "},
      {0xFF, 0x59, {0xFE, 1}, ParmKind::Key, "2 Flats "},
      {0xFF, 0x59, {0, 1}, ParmKind::Key, "C"},
      {0xFF, 0x59, {8, 0}, ParmKind::Key, " "},
      {0xFF, 0x59, {}, ParmKind::Key, " "},  // its first byte was read though it had none
      {0xFF, 0x59, {8, 1}, ParmKind::KeyMode, "minor"},
      {0xFF, 0x58, {6, 3, 24, 8}, ParmKind::TimeSignature, "6/8"},
      {0xFF, 0x58, {6, 40, 24, 8}, ParmKind::TimeSignature, "6/2^40"},
      {0xFF, 0x58, {6, 3, 24, 8}, ParmKind::Metronome, "24/8"},
      {0xFF, 0x58, {6, 3}, ParmKind::Metronome, " "},
      {0xFF, 0x54, {1, 2, 3, 25, 10}, ParmKind::SmpteTime, "01:02:03"},
      {0xFF, 0x54, {1, 2, 3, 25, 10}, ParmKind::SmpteFrames, "25/10"},
  };
  for (const Case& c : cases) {
    LooseEvent event(c.status, c.meta, c.data);
    EXPECT_EQ(parameterText(c.kind, *event.e), c.text)
        << std::hex << int(c.status) << " " << int(c.meta) << " kind " << int(c.kind);
  }

  LooseEvent sysEx(0xF0, 0, sixty);
  EXPECT_EQ(parameterText(ParmKind::HexBytes, *sysEx.e).size(), 52u * 3);  // 52 of 60 bytes fit
  LooseEvent text(0xFF, 0x01, std::vector<uint8_t>(twoHundred.begin(), twoHundred.end()));
  EXPECT_EQ(parameterText(ParmKind::Text, *text.e), twoHundred.substr(0, 158));
}

TEST(EventDialogParse, TypedFieldsIntoDataBytes) {
  struct Case {
    const char* type;
    const char* parm1;
    const char* parm2;
    const char* data;
  } cases[] = {
      {"Note On", "C 6", "100", "3C 64"},
      {"Note On", "G#11", "228", "00 64"},  // 128 and 228 keep their low seven bits
      {"Aftertouch", "c#1", "-1", "01 7F"},
      {"Controller", "200", "64", "48 40"},
      {"Patch", "0", "", "00"},
      {"Patch", "1", "", "00"},
      {"Patch", "128", "", "7F"},
      {"Pressure", "abc", "", "00"},
      {"Pitch Wheel", "8192", "", "00 40"},
      {"Pitch Wheel", "16383", "", "7F 7F"},
      {"SysEx", "F0 7e 7F09,1 g F7", "", "F0 7E 09 01 F7"},  // a long run keeps its low byte
      {"SysEx cont.", "xyz; -", "", ""},
      {"Sequence Number", "258", "", "01 02"},
      {"Text", "Hello", "", "48 65 6C 6C 6F"},
      {"Text", "", "", ""},
      {"Port", "1", "", "00"},
      {"Port", "0", "", "00"},
      {"Port", "256", "", "FF"},
      {"Tempo", "0", "", "07 A1 20"},
      {"Tempo", "", "", "07 A1 20"},
      {"Tempo", "-5", "", "07 A1 20"},
      {"Tempo", "60000001", "", "07 A1 20"},
      {"Tempo", "60", "", "0F 42 40"},
      {"Key Signature", "C", "minor", "00 01"},
      {"Key Signature", "3 Flats", "major", "FD 00"},
      {"Key Signature", "2 sharps", "MINOR", "02 01"},
      {"Key Signature", "9 Sharps", "x", "00 00"},
      {"Key Signature", "4", "", "00 00"},
      {"Time Signature", "6/8", "24/8", "06 03 18 08"},
      {"Time Signature", "3/3", "", "03 01 00 00"},
      {"Time Signature", "4/100000", "", "04 08 00 00"},
      {"Time Signature", "5", "", "05 00 00 00"},
      {"SMPTE Offset", "01:02:03", "25/10", "01 02 03 19 0A"},
      {"SMPTE Offset", "90", "30", "00 01 1E 1E 00"},
  };
  for (const Case& c : cases) {
    const EventType& type = eventTypes[typeNamed(c.type)];
    Event* e = newEvent(0);
    e = parseParameter(type.parm1, c.parm1, e);
    e = parseParameter(type.parm2, c.parm2, e);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(hex(*e), c.data) << c.type << " '" << c.parm1 << "' '" << c.parm2 << "'";
    freeEvent(e);
  }
}

TEST(EventDialogParse, FieldIntegerReadsLikeTheCConversion) {
  EXPECT_EQ(fieldInteger("  42abc"), 42);
  EXPECT_EQ(fieldInteger("-7"), -7);
  EXPECT_EQ(fieldInteger("+3"), 3);
  EXPECT_EQ(fieldInteger("x1"), 0);
  EXPECT_EQ(fieldInteger(""), 0);
  EXPECT_EQ(fieldInteger("99999999999999999999999"), INT64_MAX);  // no overflow
}

// Format 1, two tracks, 96 ticks per quarter at 120 bpm (a beat lasts 500 ms).
class EventDialogOk : public ::testing::Test {
 protected:
  void SetUp() override {
    addEvent(currentSong, 0, 0, 0xFF, {0x07, 0xA1, 0x20}, 0x51);
    note = addEvent(currentSong, 0, 1, 0x92, {60, 100});
    text = addEvent(currentSong, 96, 1, 0xFF, {}, 0x01);
    addEvent(currentSong, 192, 1, 0x82, {60, 0});
    retime();
  }
  void retime() {
    retimeSong(currentSong);
    rebuildIndex(currentSong);
  }
  EventDialogFields open(Event* edited) {
    EventDialogFields fields;
    openEventFields(fields, currentSong, *edited);
    return fields;
  }
  // The event that took the edited one's place, by its line in describeEvents.
  std::vector<std::string> events() { return describeEvents(currentSong); }

  GlobalStateGuard state;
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
  selectEventType(fields, currentSong, *note, fields.type);
  EXPECT_EQ(fields.parm2, "100");
  EXPECT_EQ(fields.channel, "3");

  selectEventType(fields, currentSong, *note, typeNamed("Controller"));
  EXPECT_EQ(fields.parm1Label, std::string("Controller:"));
  EXPECT_EQ(fields.parm2Label, std::string("Value:"));
  EXPECT_EQ(fields.parm1, "60");
  EXPECT_EQ(fields.parm2, "100");

  EXPECT_EQ(eventDialogOk(fields, note), 1);
  EXPECT_EQ(events()[1], "1 0 B2 00 3C 64");  // in the note's place
  EXPECT_TRUE(modified);
  EXPECT_NE(undoStack[0], nullptr);
}

TEST_F(EventDialogOk, TypesWithoutChannelOrSecondParameterHideTheirFields) {
  EventDialogFields fields = open(text);
  EXPECT_EQ(fields.parm1Label, std::string("Text:"));
  EXPECT_EQ(fields.parm1, " ");
  EXPECT_FALSE(fields.parm2Shown);
  EXPECT_FALSE(fields.channelShown);
  // Ok without changes stores the blank the field showed.
  EXPECT_EQ(eventDialogOk(fields, text), 1);
  EXPECT_EQ(events()[2], "1 96 FF 01 20");
}

TEST_F(EventDialogOk, UnlistedMetaOpensAsSysExAndOkKeepsItsBytes) {
  Event* unknown = addEvent(currentSong, 192, 1, 0xFF, {1, 2}, 0x20);
  retime();
  EventDialogFields fields = open(unknown);
  EXPECT_EQ(eventTypes[fields.type].text, std::string("SysEx"));
  EXPECT_EQ(fields.parm1, "01 02 ");
  EXPECT_EQ(eventDialogOk(fields, unknown), 1);
  EXPECT_EQ(events().back(), "1 192 F0 00 01 02");
}

TEST_F(EventDialogOk, TimeFromTheRealTimeOrThePositionField) {
  // Both changed: the real time decides.
  EventDialogFields fields = open(note);
  fields.realTime = "00:00:01.000";
  fields.midiTime = "1:2:0";
  ASSERT_EQ(eventDialogOk(fields, note), 1);
  Event* moved = currentSong.eventIndex[3];
  EXPECT_EQ(moved->tick, 192u);
  EXPECT_EQ(moved->status, 0x92);

  // Only the position changed: the tick of that position, times recomputed from it.
  fields = open(moved);
  fields.midiTime = "1:2:0";
  ASSERT_EQ(eventDialogOk(fields, moved), 1);
  Event* again = nullptr;
  for (Event* e : currentSong.eventIndex)
    if (e->status == 0x92) again = e;
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->tick, 96u);
  EXPECT_EQ(again->timeMs, 500u);
  EXPECT_EQ(again->position, packPosition(0, 1, 0));
}

TEST_F(EventDialogOk, ChannelFieldKeepsItsLowFourBitsAfterSubtractingOne) {
  struct Case {
    const char* typed;
    uint8_t status;
  } cases[] = {{"1", 0x90}, {"16", 0x9F}, {"0", 0x9F}, {"17", 0x90}, {"x", 0x9F}};
  for (const Case& c : cases) {
    EventDialogFields fields = open(note);
    fields.channel = c.typed;
    ASSERT_EQ(eventDialogOk(fields, note), 1);
    note = currentSong.eventIndex[1];
    EXPECT_EQ(note->status, c.status) << c.typed;
  }
}

TEST_F(EventDialogOk, TrackFieldGrowsTheSongAndRefusesWhatNoTrackCanHold) {
  EventDialogFields fields = open(note);
  // Track 32767 would need a track count one past the 16-bit range: it wrapped negative.
  for (const char* typed : {"-1", "32767", "32768", "99999999999"}) {
    fields.track = typed;
    std::vector<std::string> before = events();
    EXPECT_EQ(eventDialogOk(fields, note), 0) << typed;
    EXPECT_EQ(events(), before);
    EXPECT_EQ(undoStack[0], nullptr);
    EXPECT_FALSE(modified);
  }

  fields.track = "5";
  ASSERT_EQ(eventDialogOk(fields, note), 1);
  EXPECT_EQ(currentSong.trackCount, 6);
  EXPECT_EQ(currentSong.tracks.size(), 6u);
  EXPECT_EQ(events()[1], "5 0 92 00 3C 64");

  fields = open(currentSong.eventIndex[1]);
  fields.track = "32766";
  ASSERT_EQ(eventDialogOk(fields, currentSong.eventIndex[1]), 1);
  EXPECT_EQ(currentSong.trackCount, 32767);
  EXPECT_EQ(currentSong.tracks.size(), 32767u);
}

TEST_F(EventDialogOk, FormatZeroHasNoTrackFieldAndPutsTheEventInTrackZero) {
  currentSong.format = 0;
  EventDialogFields fields = open(note);
  EXPECT_FALSE(fields.trackShown);
  fields.track = "5";
  ASSERT_EQ(eventDialogOk(fields, note), 1);
  EXPECT_EQ(events()[1], "0 0 92 00 3C 64");
  EXPECT_EQ(currentSong.trackCount, 2);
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
    appendEvent(currentSong, copy);
  }
  retime();
  Event* sysEx = currentSong.eventIndex[4];
  Event* marker = currentSong.eventIndex[5];

  EventDialogFields fields = open(sysEx);
  ASSERT_EQ(eventDialogOk(fields, sysEx), 1);
  sysEx = currentSong.eventIndex[4];
  EXPECT_EQ(sysEx->length, 60u);
  EXPECT_TRUE(std::equal(dump.begin(), dump.end(), sysEx->data));

  // The same text under another type: a Text turned Marker keeps all 200 characters.
  fields = open(marker);
  selectEventType(fields, currentSong, *marker, typeNamed("Marker"));
  ASSERT_EQ(eventDialogOk(fields, marker), 1);
  marker = currentSong.eventIndex[5];
  EXPECT_EQ(marker->metaType, 0x06);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(marker->data), marker->length), longText);

  // A field the user changed is read as typed.
  fields = open(sysEx);
  fields.parm1 += "FF";
  ASSERT_EQ(eventDialogOk(fields, sysEx), 1);
  EXPECT_EQ(currentSong.eventIndex[4]->length, 53u);
}

TEST_F(EventDialogOk, DialogRunsThroughTheHooks) {
  RecordingHooks& hooks = state.hooks;
  std::vector<std::string> before = events();
  EXPECT_EQ(runEventDialog(note), 0);  // no script: Cancel
  EXPECT_EQ(hooks.count("dialog 4100"), 1);
  EXPECT_EQ(events(), before);
  EXPECT_FALSE(modified);

  hooks.onEventDialog = [](EventDialogFields& fields, const Event& edited) {
    EXPECT_EQ(fields.parm1, "C 6 ");
    EXPECT_EQ(edited.tick, 0u);
    fields.parm2 = "1";
    return true;
  };
  EXPECT_EQ(runEventDialog(note), 1);
  EXPECT_EQ(events()[1], "1 0 92 00 3C 01");
}

TEST_F(EventDialogOk, TempoEditRetimesLaterEvents) {
  EventDialogFields fields = open(currentSong.eventIndex[0]);
  fields.parm1 = "60";
  ASSERT_EQ(eventDialogOk(fields, currentSong.eventIndex[0]), 1);
  EXPECT_EQ(currentSong.eventIndex[2]->timeMs, 1000u);  // tick 96 now a second in
}

}  // namespace
}  // namespace duzidu
