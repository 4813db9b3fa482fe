#include <gtest/gtest.h>

#include <functional>

#include "document/document.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "tracks/trackFixture.h"
#include "tracks/trackParameters.h"

namespace duzidu::test {
namespace {

using Lines = std::vector<std::string>;

class TrackParametersTest : public TrackFixture {
 protected:
  // The command with the fields as the dialog fills them for `track`, after `edit` changed them.
  EditResult okWith(int track, const std::function<void(TrackParameterFields&)>& edit) {
    TrackParameterFields typed = trackParameterFieldsFor(summary(track));
    edit(typed);
    EditResult result = EditResult::refused("ran out of memory");
    runGuarded(doc, "Track Parameters", [&] { result = setTrackParameters(doc, track, typed); });
    return result;
  }
};

TEST_F(TrackParametersTest, FieldsShowTheSummaryCountedAsTheUserCounts) {
  name(0, 1, "Strings");
  port(0, 1, 1);
  add(0, 1, 0xB9, {0, 3});
  add(0, 1, 0xC9, {0});
  add(0, 1, 0xB9, {10, 64});
  note(10, 1, 60, 9);
  ready();
  TrackParameterFields f = trackParameterFieldsFor(summary(1));
  EXPECT_EQ(f.name, "Strings");
  EXPECT_EQ(f.port, "2");
  EXPECT_EQ(f.channel, "10");
  EXPECT_EQ(f.volume, "-");
  EXPECT_EQ(f.pan, "64");
  EXPECT_EQ(f.bankItem, 4);
  EXPECT_EQ(f.patchItem, 1);

  TrackParameterFields none = trackParameterFieldsFor(emptyTrackSummary());
  EXPECT_EQ(none.port, "-");
  EXPECT_EQ(none.channel, "-");
  EXPECT_EQ(none.bankItem, 0);
  EXPECT_EQ(none.patchItem, 0);

  // Bank items show the track's patch in each bank; patch items each program in its bank.
  EXPECT_EQ(bankItemText(summary(1), 0), " - - -");
  EXPECT_EQ(bankItemText(summary(1), 6), "  1   5 Acoustic Grand Piano");
  EXPECT_EQ(patchItemText(summary(1), 2), "  2   3 Bright Acoustic Piano");
  EXPECT_EQ(patchItemText(emptyTrackSummary(), 1), "  1  -  Acoustic Grand Piano");
  EXPECT_EQ(bankItemText(emptyTrackSummary(), 1), " -    0 ");
}

TEST_F(TrackParametersTest, OkWithoutChangesLeavesTheEventsButIsAnEdit) {
  name(0, 1, std::string(300, 'n'));  // longer than the name shown: must not be cut
  port(0, 1, 4);
  add(0, 1, 0xB0, {7, 90});
  note(10, 1, 60);
  ready();
  Lines before = events();
  okWith(1, [](TrackParameterFields&) {});
  EXPECT_EQ(events(), before);
  EXPECT_TRUE(undoTaken());
  EXPECT_TRUE(doc.modified);
  EXPECT_FALSE(isSongBusy(doc));
}

TEST_F(TrackParametersTest, OkWithoutChangesKeepsValuesBeyondWhatTheFieldsTake) {
  // Data bytes with the top bit set were limited to 127 and written back by an untouched Ok.
  add(0, 1, 0xB0, {0, 0x90});
  add(0, 1, 0xC0, {0xC8});
  add(0, 1, 0xB0, {7, 0x85});
  add(0, 1, 0xB0, {10, 0xFF});
  note(10, 1, 60);
  ready();
  Lines before = events();
  okWith(1, [](TrackParameterFields&) {});
  EXPECT_EQ(events(), before);
  // A value typed anew must lie in the field's range.
  okWith(1, [](TrackParameterFields& f) { f.volume = "300"; });
  EXPECT_EQ(events(), before);
}

TEST_F(TrackParametersTest, VolumeAfterTheFirstNoteGetsASecondControllerBeforeIt) {
  add(0, 1, 0xC0, {5});
  note(10, 1, 60);
  add(20, 1, 0xB0, {7, 90});
  ready();
  okWith(1, [](TrackParameterFields& f) {
    EXPECT_EQ(f.volume, "-");
    f.volume = "100";
  });
  EXPECT_EQ(events(), (Lines{"1 0 C0 00 05", "1 10 B0 00 07 64", "1 10 90 00 3C 64",
                             "1 20 B0 00 07 5A"}));
}

TEST_F(TrackParametersTest, ChannelMovesEveryChannelMessageAndNewEventsFollow) {
  note(0, 0, 10);
  add(0, 1, 0xB0, {7, 90});
  note(10, 1, 60);
  add(20, 1, 0xE0, {0, 64});
  add(30, 1, 0x80, {60, 0});
  ready();
  okWith(1, [](TrackParameterFields& f) {
    f.channel = "10";
    f.pan = "20";
    f.patchItem = 1;
  });
  EXPECT_EQ(events(), (Lines{"0 0 90 00 0A 64", "1 0 C9 00 00", "1 0 B9 00 07 5A",
                             "1 10 B9 00 0A 14", "1 10 99 00 3C 64", "1 20 E9 00 00 40",
                             "1 30 89 00 3C 00"}));
}

TEST_F(TrackParametersTest, EveryFieldOnAnEmptyTrackLandsAtTheHeadInOrder) {
  note(0, 0, 10);
  tracks(3);
  ready();
  okWith(2, [](TrackParameterFields& f) {
    f.name = "Horn";
    f.port = "3";
    f.channel = "-";
    f.volume = "100";
    f.pan = "64";
    f.bankItem = 2;
    f.patchItem = 61;
  });
  EXPECT_EQ(events(), (Lines{"2 0 FF 21 02", "2 0 FF 03 48 6F 72 6E", "2 0 B0 00 00 01",
                             "2 0 C0 00 3C", "2 0 B0 00 07 64", "2 0 B0 00 0A 40",
                             "0 0 90 00 0A 64"}));
}

TEST_F(TrackParametersTest, ClearingTheNameDeletesItsEventAndTheNextIsShown) {
  name(0, 1, "First");
  name(10, 1, "Second");
  ready();
  okWith(1, [](TrackParameterFields& f) { f.name.clear(); });
  EXPECT_EQ(events(), (Lines{"1 10 FF 03 53 65 63 6F 6E 64"}));
  EXPECT_STREQ(summary(1).name, "Second");
}

TEST_F(TrackParametersTest, ChangedValuesReplaceTheirEventsInPlace) {
  name(5, 1, "Old");
  port(5, 1, 0);
  add(5, 1, 0xB0, {7, 90});
  note(10, 1, 60);
  ready();
  // Whole strings moved in: assigning short literals here trips a false -Wrestrict of GCC 12 at -O3.
  okWith(1, [](TrackParameterFields& f) {
    f.name = std::string("New");
    f.port = std::string("16");
    f.volume = std::string("0");
  });
  EXPECT_EQ(events(), (Lines{"1 5 FF 03 4E 65 77", "1 5 FF 21 0F", "1 5 B0 00 07 00",
                             "1 10 90 00 3C 64"}));
}

TEST_F(TrackParametersTest, NoPatchDeletesTheFirstProgramChange) {
  add(0, 1, 0xC0, {5});
  add(5, 1, 0xC0, {6});
  note(10, 1, 60);
  add(20, 1, 0xC0, {7});
  add(30, 2, 0xC0, {1});
  note(40, 2, 60);
  ready();
  okWith(1, [](TrackParameterFields& f) { f.patchItem = 0; });
  EXPECT_EQ(summary(1).patch, 6);  // the next one comes before the first note
  okWith(1, [](TrackParameterFields& f) { f.patchItem = 0; });
  EXPECT_EQ(summary(1).patch, -1);  // the one after the first note is not shown
  EXPECT_EQ(summary(2).patch, 1);
}

TEST_F(TrackParametersTest, NewProgramGoesAfterBankSelectsAndBeforeVolume) {
  name(0, 1, "X");
  add(0, 1, 0xB0, {0, 2});
  add(5, 1, 0xB0, {7, 90});
  note(10, 1, 60);
  ready();
  // The existing bank select is no reason to stop: the new program goes after it.
  okWith(1, [](TrackParameterFields& f) { f.patchItem = 11; });
  EXPECT_EQ(events(), (Lines{"1 0 FF 03 58", "1 0 B0 00 00 02", "1 5 C0 00 0A",
                             "1 5 B0 00 07 5A", "1 10 90 00 3C 64"}));
}

// Typed values were clamped (channel 17 became 16) or, when not numbers, deleted the event.
// A typed name is stored in the song's encoding; one it cannot hold is refused by name, or stored
// as UTF-8 with a warning when the dialog says so. An untouched one keeps its bytes.
TEST_F(TrackParametersTest, TypedNameGoesIntoTheSongsEncoding) {
  name(0, 1, "\x96\xE9\xFF");  // "夜" in Shift-JIS, then a byte that does not decode
  note(10, 1, 60);
  ready();
  doc.song.encoding.name = "Shift-JIS";
  okWith(1, [](TrackParameterFields&) {});
  EXPECT_EQ(events()[0], "1 0 FF 03 96 E9 FF");

  okWith(1, [](TrackParameterFields& f) { f.name = std::string("夜空"); });
  EXPECT_EQ(events()[0], "1 0 FF 03 96 E9 8B F3");
  EXPECT_TRUE(hooks.warnings.empty());

  EditResult refused = okWith(1, [](TrackParameterFields& f) { f.name = std::string("€"); });
  EXPECT_EQ(events()[0], "1 0 FF 03 96 E9 8B F3");
  EXPECT_EQ(refused.outcome, EditResult::Outcome::Refused);
  EXPECT_NE(refused.reason.find("\"€\" (U+20AC)"), std::string::npos) << refused.reason;

  okWith(1, [](TrackParameterFields& f) {
    f.name = std::string("€");
    f.nameAsUtf8 = true;
  });
  EXPECT_EQ(events()[0], "1 0 FF 03 E2 82 AC");
  EXPECT_EQ(hooks.warnings.size(), 1u);
}

TEST_F(TrackParametersTest, TypedNumbersOutsideTheirFieldAreRefusedAndChangeNothing) {
  struct Case {
    const char* field;
    const char* text;
    const char* message;  // empty: accepted
    Lines expected;
  };
  const Lines before = {"1 0 FF 21 03", "1 0 B0 00 07 5A", "1 0 C0 00 01", "1 10 90 00 3C 64"};
  const std::string portRule = "Port must be a whole number from 1 to 256, or - for none.";
  const std::string channelRule = "Channel must be a whole number from 1 to 16, or - for none.";
  const std::string volumeRule = "Volume must be a whole number from 0 to 127, or - for none.";
  const Case cases[] = {
      {"port", "0", portRule.c_str(), before},
      {"port", "abc", portRule.c_str(), before},
      {"port", "257", portRule.c_str(), before},
      {"port", "-1", portRule.c_str(), before},
      {"channel", "abc", channelRule.c_str(), before},
      {"channel", "0", channelRule.c_str(), before},
      {"channel", "17", channelRule.c_str(), before},
      {"volume", "99999", volumeRule.c_str(), before},
      {"volume", "abc", volumeRule.c_str(), before},
      {"volume", "-1", volumeRule.c_str(), before},
      {"volume", " 5x", volumeRule.c_str(), before},
      {"pan", "128", "Pan must be a whole number from 0 to 127, or - for none.", before},
      // What the fields take: blanks around a number, "-" or nothing for none.
      {"port", " 256 ", "", {"1 0 FF 21 FF", "1 0 B0 00 07 5A", "1 0 C0 00 01", "1 10 90 00 3C 64"}},
      {"port", "-", "", {"1 0 B0 00 07 5A", "1 0 C0 00 01", "1 10 90 00 3C 64"}},
      {"channel", "16", "", {"1 0 FF 21 03", "1 0 BF 00 07 5A", "1 0 CF 00 01", "1 10 9F 00 3C 64"}},
      {"volume", "", "", {"1 0 FF 21 03", "1 0 C0 00 01", "1 10 90 00 3C 64"}},
      {"volume", "+127", "", {"1 0 FF 21 03", "1 0 B0 00 07 7F", "1 0 C0 00 01", "1 10 90 00 3C 64"}},
  };
  for (const Case& c : cases) {
    guard.reset();
    port(0, 1, 3);
    add(0, 1, 0xB0, {7, 90});
    add(0, 1, 0xC0, {1});
    note(10, 1, 60);
    ready();
    std::string field = c.field;
    std::string text = c.text;
    EditResult result = okWith(1, [&](TrackParameterFields& f) {
      (field == "port" ? f.port : field == "channel" ? f.channel : field == "pan" ? f.pan
                                                                                  : f.volume) =
          text;
    });
    EXPECT_EQ(events(), c.expected) << c.field << " \"" << c.text << "\"";
    std::string message = c.message;
    EXPECT_EQ(result.isDone(), message.empty()) << c.field << " \"" << c.text << "\"";
    EXPECT_EQ(result.reason, message) << c.field << " \"" << c.text << "\"";
    EXPECT_EQ(undoTaken(), message.empty());
    EXPECT_FALSE(isSongBusy(doc));
  }
}

TEST_F(TrackParametersTest, RefusedForNoSuchTrackOrWhileBusy) {
  TrackParameterFields typed = trackParameterFieldsFor(emptyTrackSummary());
  EXPECT_EQ(setTrackParameters(doc, 0, typed).reason, "no such track");
  note(0, 1, 60);
  ready();
  for (int track : {-1, 2})
    EXPECT_EQ(setTrackParameters(doc, track, typed).reason, "no such track") << track;
  ASSERT_TRUE(acquireSong(doc));
  EXPECT_EQ(okWith(1, [](TrackParameterFields& f) { f.volume = "5"; }).reason, songBusyReason);
  releaseSong(doc);
  EXPECT_FALSE(undoTaken());
}

}  // namespace
}  // namespace duzidu::test
