// Find: the queries, and the search from an event to the next match, round the ends.
#include "events/eventSearch.h"

#include <gtest/gtest.h>

#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;
using test::readySong;

// Each text must parse to an inclusive low and high, and the text findRangeText writes must parse
// to the same pair. Notes run from C 1 = 0 to G 11 = 127 and may be given as names or numbers. A
// reversed range such as "G 7-C 6" is put in order as 60..79. Empty text means the full range:
// 0..127 for notes and 1..128 for programs, which count from one. ".." also separates a range.
TEST(FindQuery, ValuesAndRangesAsTyped) {
  struct Case {
    FindKind kind;
    const char* text;
    int32_t low, high;
  };
  const Case read[] = {
      {FindKind::Note, "C 6", 60, 60},        {FindKind::Note, "c#6", 61, 61},
      {FindKind::Note, "C# 6 - G 7", 61, 79}, {FindKind::Note, "G 7-C 6", 60, 79},
      {FindKind::Note, "C 1", 0, 0},          {FindKind::Note, "G 11", 127, 127},
      {FindKind::Note, "64", 64, 64},         {FindKind::Note, "", 0, 127},
      {FindKind::Controller, "0-63", 0, 63},  {FindKind::Controller, " 64 ", 64, 64},
      {FindKind::Program, "1..8", 1, 8},      {FindKind::Program, "", 1, 128},
      {FindKind::PitchBend, "8192-16383", 8192, 16383},
  };
  for (const Case& c : read) {
    int32_t low = -1;
    int32_t high = -1;
    std::string error;
    EXPECT_TRUE(parseFindRange(c.kind, c.text, &low, &high, &error)) << c.text << error;
    EXPECT_EQ(low, c.low) << c.text;
    EXPECT_EQ(high, c.high) << c.text;
    // The range written reads back to itself.
    FindQuery query{c.kind, low, high};
    EXPECT_TRUE(parseFindRange(c.kind, findRangeText(query), &low, &high, nullptr));
    EXPECT_EQ(low, c.low);
    EXPECT_EQ(high, c.high);
  }
  const std::pair<FindKind, const char*> wrong[] = {
      {FindKind::Note, "H 6"},       {FindKind::Note, "C 0"},  {FindKind::Note, "G#11"},
      {FindKind::Note, "C 6 - X"},   {FindKind::Note, "128"},  {FindKind::Controller, "128"},
      {FindKind::Program, "0"},      {FindKind::PitchBend, "16384"}, {FindKind::Controller, "x"},
  };
  // A refused text must report a message and leave low at its starting 7.
  for (const auto& [kind, text] : wrong) {
    int32_t low = 7;
    int32_t high = 7;
    std::string error;
    EXPECT_FALSE(parseFindRange(kind, text, &low, &high, &error)) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(low, 7);
  }
}

TEST(FindQuery, EachKindMatchesItsEvents) {
  Song song;
  Event* noteOn = addEvent(song, 0, 0, 0x90, {60, 100});
  Event* noteOff = addEvent(song, 0, 0, 0x80, {60, 0});
  Event* zeroVelocity = addEvent(song, 0, 0, 0x90, {60, 0});
  Event* high = addEvent(song, 0, 0, 0x90, {72, 100});
  Event* volume = addEvent(song, 0, 0, 0xB3, {7, 100});
  Event* pan = addEvent(song, 0, 0, 0xB0, {10, 20});
  Event* program = addEvent(song, 0, 0, 0xC0, {0});
  Event* bend = addEvent(song, 0, 0, 0xE0, {0, 64});
  Event* lyric = addEvent(song, 0, 0, 0xFF, {'V', 'e', 'r', 'S', 'e', ' ', '1'}, 0x05);
  Event* cyrillic = addEvent(song, 0, 0, 0xFF, {0xD0, 0x9F, 0xD0, 0xB5}, 0x01);  // "Пе"
  Event* port = addEvent(song, 0, 0, 0xFF, {'v'}, metaPort);
  const std::vector<Event*> all = {noteOn, noteOff, zeroVelocity, high, volume, pan,
                                   program, bend, lyric, cyrillic, port};

  struct Case {
    const char* name;
    FindQuery query;
    std::vector<Event*> matched;
  };
  const FindQuery text = FindQuery::containing("verse");
  const FindQuery upper = FindQuery::containing("пЕ");
  const Case cases[] = {
      {"a key: its Note Ons and Note Offs", {FindKind::Note, 60, 60}, {noteOn, noteOff, zeroVelocity}},
      {"a range of keys", {FindKind::Note, 61, 127}, {high}},
      {"any controller of a value range", {FindKind::Controller, 0, 63}, {pan}},
      {"one controller", {FindKind::Controller, 0, 127, 7}, {volume}},
      {"programs as shown, from 1", {FindKind::Program, 1, 1}, {program}},
      {"pitch bend as shown", {FindKind::PitchBend, 8192, 8192}, {bend}},
      {"text in any case, in text events only", text, {lyric}},
      {"text beyond ASCII in any case", upper, {cyrillic}},
  };
  for (const Case& c : cases) {
    std::vector<Event*> matched;
    for (Event* e : all)
      if (c.query.matches(*e, "UTF-8")) matched.push_back(e);
    EXPECT_EQ(matched, c.matched) << c.name;
  }
  // isFindStop is true only for a sounding Note On, which is why a search for C 6 passes over a
  // note's own end.
  EXPECT_TRUE(isFindStop(*noteOn));
  EXPECT_FALSE(isFindStop(*noteOff));
  EXPECT_FALSE(isFindStop(*zeroVelocity));
  // The controller number is written before the value range.
  EXPECT_EQ(findQueryText({FindKind::Controller, 0, 63, 7}), "Controller 7 0 - 63");
  EXPECT_EQ(findQueryText(text), "Text \"verse\"");
}

class EventSearch : public ::testing::Test {
 protected:
  // Index: 0 tempo, 1 C6 on, 2 C6 off, 3 D6 on, 4 D6 off, 5 C6 on (track 1), 6 its off.
  EventSearch() {
    addEvent(song, 0, 0, 0xFF, {7, 0xA1, 0x20}, metaTempo);
    addEvent(song, 0, 0, 0x90, {60, 100});
    addEvent(song, 10, 0, 0x80, {60, 0});
    addEvent(song, 20, 0, 0x90, {62, 100});
    addEvent(song, 30, 0, 0x80, {62, 0});
    addEvent(song, 40, 1, 0x90, {60, 100});
    addEvent(song, 50, 1, 0x80, {60, 0});
    // readySong runs once, after every event is added.
    readySong(song);
  }
  Song song;
  FindQuery c6{FindKind::Note, 60, 60};
};

// Only indices 1 and 5 are C 6 Note Ons that stop a search, so every case lands on one of them. A
// search starts after from, and passing either end sets wrapped. A from beyond the song starts at
// the matching end without counting as a wrap.
TEST_F(EventSearch, NextAndPreviousGoRoundTheEnds) {
  struct Case {
    uint32_t from;
    FindDirection direction;
    uint32_t index;
    bool wrapped;
  };
  const Case cases[] = {
      {0, FindDirection::Next, 1, false},
      {1, FindDirection::Next, 5, false},      // past its own Note Off
      {5, FindDirection::Next, 1, true},       // round the end
      {6, FindDirection::Next, 1, true},
      {5, FindDirection::Previous, 1, false},
      {1, FindDirection::Previous, 5, true},   // round the start
      {0, FindDirection::Previous, 5, true},
      {99, FindDirection::Next, 1, false},     // beyond the song: from the start
      {99, FindDirection::Previous, 5, false},
  };
  for (const Case& c : cases) {
    FindResult r = findEvent(song, c.from, c6, c.direction);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.index, c.index) << "from " << c.from;
    EXPECT_EQ(r.wrapped, c.wrapped) << "from " << c.from;
  }
}

TEST_F(EventSearch, OnlyListedEventsAndASingleMatchFoundAgain) {
  auto track0 = [](const Event& e) { return e.track == 0; };
  // The predicate admits only listed events. With only track 0 listed, index 1 is the sole match,
  // reached after wrapping all the way round to the start.
  FindResult r = findEvent(song, 1, c6, FindDirection::Next, track0);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.index, 1u) << "the start itself comes last";
  EXPECT_TRUE(r.wrapped);

  // A note range with nothing in it, a kind the song lacks and an empty song each give found
  // false.
  EXPECT_FALSE(findEvent(song, 0, {FindKind::Note, 70, 80}, FindDirection::Next).found);
  EXPECT_FALSE(findEvent(song, 0, FindQuery(FindKind::Controller), FindDirection::Previous).found);
  Song empty;
  EXPECT_FALSE(findEvent(empty, 0, c6, FindDirection::Next).found);
}

}  // namespace
}  // namespace duzidu
