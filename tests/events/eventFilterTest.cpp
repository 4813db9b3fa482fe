// The event list's filter: its kinds, controllers and channels as the tool writes them, and which
// events it passes.
#include "events/eventFilter.h"

#include <gtest/gtest.h>

#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;

// Each case parses --only and --channels, checks the text written back, then parses that text
// again and expects an equal filter. Written text is sorted and merged: channels "16,1" return as
// "1,16", "1,2,3" as "1-3", and a full 1-16 as "all". Group words expand: "texts" becomes its
// seven text meta kinds and "meta" becomes every meta kind.
TEST(EventFilter, KindsAndChannelsReadAndWriteTheToolsText) {
  struct Case {
    const char* only;      // --only
    const char* channels;  // --channels
    const char* kindsBack;
    const char* channelsBack;
  };
  const Case cases[] = {
      {"notes", "1-9,11-16", "notes", "1-9,11-16"},
      {"notes,controllers:7,10", "2", "notes,controllers:7,10", "2"},
      {"controllers:0-31,64,program", "16,1", "controllers:0-31,64,program", "1,16"},
      // A plain "controllers" takes every number, whatever else names some.
      {"controllers:7,controllers", "all", "controllers", "all"},
      {"texts", "1-16", "text,copyright,trackname,instrument,lyric,marker,cue", "all"},
      {"meta,sysex", "3-3",
       "sysex,text,copyright,trackname,instrument,lyric,marker,cue,tempo,timesig,keysig,smpte,"
       "port,othermeta",
       "3"},
      {"all", "1,2,3", "all", "1-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.only);
    EventFilter filter;
    std::string error;
    ASSERT_TRUE(parseEventKinds(c.only, filter, &error)) << error;
    ASSERT_TRUE(parseChannels(c.channels, &filter.channels, &error)) << error;
    EXPECT_EQ(eventKindsText(filter), c.kindsBack);
    EXPECT_EQ(channelsText(filter.channels), c.channelsBack);
    // What is written reads back to the same filter.
    EventFilter again;
    ASSERT_TRUE(parseEventKinds(eventKindsText(filter), again, &error));
    ASSERT_TRUE(parseChannels(channelsText(filter.channels), &again.channels, &error));
    EXPECT_EQ(again, filter);
  }
}

// A bad kinds text must fail with the given phrase in its message and leave the filter equal to a
// default one. Controller ranges must rise inside 0-127, so "10-7" fails like 128. A bad channels
// text must fail naming 1-16.
TEST(EventFilter, WrongKindsAndChannelsSayWhy) {
  const std::pair<const char*, const char*> kinds[] = {
      {"", "no kind"},
      {"notes,drums", "not a kind of event: \"drums\""},
      {"notes,,program", "not a kind of event: \"\""},
      {"controllers:128", "0-127"},
      {"controllers:", "needs a number"},
      {"notes:7", "only controllers take numbers"},
      {"notes,7", "not a kind of event: \"7\""},
      {"controllers:10-7", "0-127"},
  };
  for (const auto& [text, why] : kinds) {
    EventFilter filter;
    std::string error;
    EXPECT_FALSE(parseEventKinds(text, filter, &error)) << text;
    EXPECT_NE(error.find(why), std::string::npos) << text << ": " << error;
    EXPECT_EQ(filter, EventFilter{}) << "a refused text changes nothing";
  }
  for (const char* text : {"", "0", "17", "1-", "-3", "a", "1,,2", "9-1"}) {
    // Starting at 5 shows that a refused channels text writes nothing back.
    uint16_t channels = 5;
    std::string error;
    EXPECT_FALSE(parseChannels(text, &channels, &error)) << text;
    EXPECT_NE(error.find("1-16"), std::string::npos) << error;
    EXPECT_EQ(channels, 5);
  }
}

// Status nibbles set the channels: 0x91 is channel 2, 0x99 channel 10, and the other channel
// events are on channel 1. Passed events are collected in the order added. Tempo, lyric, sysex and
// end of track carry no channel, so any channel limit drops them, as the "1-9,11-16" case shows.
// End of track counts as othermeta, and pressure covers both key and channel pressure.
TEST(EventFilter, PassesByKindControllerAndChannel) {
  Song song;
  Event* noteOn2 = addEvent(song, 0, 0, 0x91, {60, 100});
  Event* noteOff2 = addEvent(song, 0, 0, 0x81, {60, 0});
  Event* volume1 = addEvent(song, 0, 0, 0xB0, {7, 90});
  Event* pan1 = addEvent(song, 0, 0, 0xB0, {10, 64});
  Event* drum10 = addEvent(song, 0, 0, 0x99, {36, 100});
  Event* keyPressure = addEvent(song, 0, 0, 0xA0, {60, 10});
  Event* channelPressure = addEvent(song, 0, 0, 0xD0, {10});
  Event* tempo = addEvent(song, 0, 0, 0xFF, {7, 0xA1, 0x20}, metaTempo);
  Event* lyric = addEvent(song, 0, 0, 0xFF, {'l', 'a'}, 0x05);
  Event* sysex = addEvent(song, 0, 0, 0xF0, {0x7E, 0xF7});
  Event* endOfTrack = addEvent(song, 0, 0, 0xFF, {}, metaEndOfTrack);

  struct Case {
    const char* only;
    const char* channels;
    std::vector<Event*> passed;
  };
  const std::vector<Event*> every = {noteOn2, noteOff2, volume1,  pan1,  drum10,   keyPressure,
                                     channelPressure, tempo, lyric, sysex, endOfTrack};
  const Case cases[] = {
      {"all", "all", every},
      {"notes", "all", {noteOn2, noteOff2, drum10}},
      // Transpose without the drums: the notes of every channel but 10, nothing without one.
      {"all", "1-9,11-16", {noteOn2, noteOff2, volume1, pan1, keyPressure, channelPressure}},
      {"controllers:7", "all", {volume1}},
      {"controllers,notes", "1", {volume1, pan1}},
      {"pressure", "all", {keyPressure, channelPressure}},
      {"meta", "all", {tempo, lyric, endOfTrack}},
      {"lyric,sysex,othermeta", "all", {lyric, sysex, endOfTrack}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.only) + " / " + c.channels);
    EventFilter filter;
    // A null error pointer is accepted when the text is known to parse.
    ASSERT_TRUE(parseEventKinds(c.only, filter, nullptr));
    ASSERT_TRUE(parseChannels(c.channels, &filter.channels, nullptr));
    std::vector<Event*> passed;
    for (Event* e : every)
      if (filter.passes(*e)) passed.push_back(e);
    EXPECT_EQ(passed, c.passed);
    // narrows() must be true exactly when at least one of the eleven events was dropped; of these
    // cases only "all" with "all" keeps them all.
    EXPECT_EQ(filter.narrows(), passed.size() != every.size());
  }
}

// A found query narrows the filter by itself. With Note 60..61 and channels 1-2, C 6 passes, its
// Note Off passes too, and D 6 does not. The summary joins parts with "; " in the order kinds,
// channels, found, and a default filter summarises to an empty string.
TEST(EventFilter, FoundEventsNarrowTheFilterAndShowInItsSummary) {
  Song song;
  Event* c6 = addEvent(song, 0, 0, 0x90, {60, 100});
  Event* d6 = addEvent(song, 0, 0, 0x90, {62, 100});
  Event* c6Off = addEvent(song, 0, 0, 0x80, {60, 0});
  EventFilter filter;
  ASSERT_TRUE(parseChannels("1-2", &filter.channels, nullptr));
  filter.found = FindQuery{FindKind::Note, 60, 61};
  filter.foundEncoding = "UTF-8";
  EXPECT_TRUE(filter.narrows());
  EXPECT_TRUE(filter.passes(*c6));
  EXPECT_TRUE(filter.passes(*c6Off)) << "a found note keeps its end";
  EXPECT_FALSE(filter.passes(*d6));
  EXPECT_EQ(filterSummary(filter), "channels 1-2; found: Note C 6 - C#6");
  // Clearing found before setting kinds checks the summary without its found part.
  filter.found.reset();
  ASSERT_TRUE(parseEventKinds("notes,controllers:7", filter, nullptr));
  EXPECT_EQ(filterSummary(filter), "notes,controllers:7; channels 1-2");
  EXPECT_EQ(filterSummary(EventFilter{}), "");
}

}  // namespace
}  // namespace duzidu
