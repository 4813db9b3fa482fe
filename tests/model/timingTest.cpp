#include <gtest/gtest.h>

#include "model/positionText.h"
#include "model/timing.h"
#include "support/byteBuilder.h"

namespace duzidu {
namespace {

using test::addEvent;

void timed(Song& song) {
  ASSERT_NE(song.eventCount, 0u);
  test::readySong(song);
}

using Tempos = std::vector<std::pair<uint32_t, uint32_t>>;  // tick, microseconds per quarter

// The exact time of a tick in microseconds times the division, computed apart from the timing:
// the sum of each tempo's ticks times its microseconds per quarter.
unsigned __int128 exactUnits(const Tempos& tempos, uint32_t tick) {
  unsigned __int128 units = 0;
  uint32_t from = 0, tempo = 500000;
  for (auto [at, next] : tempos) {
    if (at >= tick) break;
    units += static_cast<unsigned __int128>(at - from) * tempo;
    from = at;
    tempo = next;
  }
  return units + static_cast<unsigned __int128>(tick - from) * tempo;
}

// Whole milliseconds of exact units, half up.
uint32_t exactMs(int16_t division, const Tempos& tempos, uint32_t tick) {
  auto perMs = static_cast<unsigned __int128>(division) * 1000;
  return static_cast<uint32_t>((2 * exactUnits(tempos, tick) + perMs) / (2 * perMs));
}

// Times came from microseconds per tick truncated to whole microseconds, so songs ran up to
// 0.2 % early (50 s of a 10-hour song); the conversion back divided by the same short figure.
TEST(Timing, TimesAreExactTicksTimesTempoOverDivision) {
  struct Case {
    const char* name;
    int16_t division;
    Tempos tempos;
    std::vector<uint32_t> notes;
  };
  const Case cases[] = {
      {"division 96, default tempo", 96, {}, {0, 1, 95, 96, 9600, 123457}},
      {"division 1024, tempos that do not divide",
       1024,
       {{0, 510204}, {3000, 437501}, {7777, 652173}, {7778, 1}, {7790, 0xFFFFFF}},
       {1, 2999, 3000, 3001, 7777, 7778, 7779, 7790, 100000, 1000003}},
      {"division 19200, ticks shorter than a millisecond",
       19200,
       {{0, 555555}, {19200, 333333}},
       {1, 19, 20, 19199, 19200, 19201, 1000000}},
      {"ten hours at a tempo that does not divide", 1024, {{0, 499999}}, {73728146, 73728147}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    song.division = c.division;
    for (auto [tick, tempo] : c.tempos) {
      addEvent(song, tick, 0, 0x90, {60, 1});  // before the tempo on its tick
      addEvent(song, tick, 0, statusMeta, {int(tempo >> 16), int(tempo >> 8 & 0xFF), int(tempo & 0xFF)},
               metaTempo);
    }
    for (uint32_t tick : c.notes) addEvent(song, tick, 1, 0x90, {60, 100});
    timed(song);
    for (const Event* e = song.firstEvent; e; e = e->next()) {
      uint32_t ms = exactMs(c.division, c.tempos, e->tick);
      EXPECT_EQ(e->timeMs, ms) << "tick " << e->tick;
      EXPECT_EQ(tickToMs(song, e->tick), ms) << "tick " << e->tick;
      // Back: the tick whose exact time lies nearest to ms, the earlier of two as near.
      uint32_t back = msToTick(song, ms);
      auto distance = [&](uint32_t tick) {
        unsigned __int128 units = exactUnits(c.tempos, tick);
        auto target = static_cast<unsigned __int128>(ms) * 1000 * static_cast<uint32_t>(c.division);
        return units > target ? units - target : target - units;
      };
      EXPECT_TRUE(distance(back) < distance(back - 1) && distance(back) <= distance(back + 1))
          << "tick " << e->tick << " ms " << ms << " back " << back;
    }
  }

  // An SMPTE division runs exactly at its frame rate: 29.97 frames of 80 ticks a second.
  Song smpte;
  smpte.division = static_cast<int16_t>(0xE350);
  addEvent(smpte, 2398, 0, 0x90, {60, 100});
  addEvent(smpte, 239760, 0, 0x90, {60, 100});
  timed(smpte);
  EXPECT_EQ(smpte.firstEvent->timeMs, 1000u);  // 1000.17 ms
  EXPECT_EQ(smpte.lastEvent->timeMs, 100000u);
  EXPECT_EQ(msToTick(smpte, 100000), 239760u);
}

TEST(Timing, RoundsHalfMillisecondsUp) {
  Song song;
  song.division = 1;
  addEvent(song, 0, 0, 0xFF, {0x00, 0x01, 0xF4}, metaTempo);  // 500 us per tick
  Event* half = addEvent(song, 1, 0, 0x90, {1, 1});
  addEvent(song, 1, 0, 0xFF, {0x00, 0x01, 0xF3}, metaTempo);  // 499 us per tick
  Event* below = addEvent(song, 2, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(half->timeMs, 1u);    // 500 us
  EXPECT_EQ(below->timeMs, 1u);   // 999 us
}

TEST(Timing, TempoAppliesFromTheNextTick) {
  Song song;
  addEvent(song, 480, 0, 0xFF, {0x0F, 0x42, 0x40}, metaTempo);  // 60 bpm
  Event* same = addEvent(song, 480, 0, 0x90, {1, 1});
  Event* later = addEvent(song, 576, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(song.firstEvent->timeMs, 2500u);
  EXPECT_EQ(same->timeMs, 2500u);
  EXPECT_EQ(later->timeMs, 3500u);  // 96 ticks at 10416 us
}

TEST(Timing, WrongLengthTempoAndSignatureAreFlaggedAndIgnored) {
  Song song;
  addEvent(song, 0, 0, 0xFF, {0x0F, 0x42}, metaTempo);
  addEvent(song, 0, 0, 0xFF, {3, 2, 24}, metaTimeSignature);
  Event* e = addEvent(song, 96 * 4, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(song.warnings, uint32_t{BadTempoLength | BadTimeSignatureLength});
  EXPECT_EQ(e->timeMs, 2000u);
  EXPECT_EQ(tickToPosition(song, e->tick), (MusicalTime{1, 0, 0}));
}

TEST(Timing, PositionsFollowTimeSignatures) {
  Song song;
  addEvent(song, 0, 0, 0xFF, {6, 3, 24, 8}, metaTimeSignature);
  Event* e = addEvent(song, 288, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(tickToPosition(song, e->tick), (MusicalTime{1, 0, 0}));

  Song partial;
  addEvent(partial, 96, 0, 0xFF, {3, 2, 24, 8}, metaTimeSignature);
  Event* after = addEvent(partial, 96 * 4, 0, 0x90, {1, 1});
  timed(partial);
  EXPECT_EQ(tickToPosition(partial, partial.firstEvent->tick), (MusicalTime{0, 1, 0}));
  EXPECT_EQ(tickToPosition(partial, after->tick), (MusicalTime{1, 1, 0}));  // beats 1..3 then on in threes
}

TEST(Timing, SearchesReturnTheLastOfEqualKeys) {
  Song song;
  addEvent(song, 50, 0, 0x90, {1, 1});
  addEvent(song, 100, 0, 0x90, {1, 1});
  addEvent(song, 100, 0, 0x90, {2, 1});
  Event* third = addEvent(song, 100, 0, 0x90, {3, 1});
  addEvent(song, 200, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(findEventAtTick(song, 100), third);
  EXPECT_EQ(findEventAtTick(song, 150), third);
  EXPECT_EQ(findEventAtTick(song, 49), nullptr);
  EXPECT_EQ(findEventAtTick(song, 5000), song.lastEvent);
  EXPECT_EQ(tickToMs(song, 10), 52u);  // from tick 0 at the default tempo
}

// Guards the time map that spares the timing its walk through long songs: it must give what a
// walk gives at every event, ignore timing events of the wrong length, and never answer from a
// list whose tempos or time signatures have changed since it was built.
TEST(Timing, ValuesInForceComeFromTheTimeMapAsFromTheList) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  addEvent(song, 96, 0, 0xFF, {0x07, 0xA1, 0x20}, metaTempo);  // 120 bpm
  addEvent(song, 96, 0, 0x90, {2, 1});
  addEvent(song, 192, 0, 0xFF, {3, 2, 24, 8}, metaTimeSignature);
  addEvent(song, 192, 1, 0xFF, {0x0F, 0x42}, metaTempo);      // wrong length: ignored
  addEvent(song, 300, 1, 0xFF, {0x0F, 0x42, 0x40}, metaTempo);  // 60 bpm
  addEvent(song, 300, 1, 0x90, {3, 1});
  addEvent(song, 400, 0, 0xFF, {6, 3, 24, 8, 0}, metaTimeSignature);  // wrong length: ignored
  addEvent(song, 500, 1, 0x90, {4, 1});
  sortEvents(song);
  retimeSong(song);
  struct Values {
    uint32_t tempo, numerator, denominator, ms;
    MusicalTime position;
    bool operator==(const Values&) const = default;
  };
  auto valuesAt = [&](uint32_t tick) {
    TimeSignature signature = timeSignatureAt(song, tick);
    return Values{tempoTenthsAt(song, tick), signature.numerator, signature.denominator,
                  tickToMs(song, tick), tickToPosition(song, tick)};
  };
  ASSERT_TRUE(song.timeMap.valid);
  EXPECT_EQ(song.timeMap.tempos.size(), 3u);  // the default tempo at tick 0, then two
  EXPECT_EQ(song.timeMap.meters.size(), 2u);
  std::vector<Values> mapped;
  for (uint32_t tick = 0; tick < 600; tick += 7) mapped.push_back(valuesAt(tick));
  song.timeMap.valid = false;
  size_t i = 0;
  for (uint32_t tick = 0; tick < 600; tick += 7, ++i) EXPECT_EQ(valuesAt(tick), mapped[i]) << tick;
  EXPECT_EQ(mapped.front().numerator, 4u);
  EXPECT_EQ(mapped.back().numerator, 3u);
  EXPECT_EQ(mapped.front().tempo, 2u * mapped.back().tempo);

  // A new time signature linked without re-timing counts at once, and so does its removal.
  rebuildIndex(song);
  Event* signature = makeEvent(450, 0, statusMeta, metaTimeSignature,
                               std::vector<uint8_t>{2, 2, 24, 8}.data(), 4);
  linkEventAfter(song, song.lastEvent->prev(), signature);
  EXPECT_FALSE(song.timeMap.valid);
  EXPECT_EQ(timeSignatureAt(song, song.lastEvent->tick).numerator, 2u);
  rebuildIndex(song);
  EXPECT_EQ(timeSignatureAt(song, song.lastEvent->tick).numerator, 2u);
  removeEvent(song, signature);
  EXPECT_EQ(timeSignatureAt(song, song.lastEvent->tick).numerator, 3u);
  // Other events come and go without costing the map.
  rebuildIndex(song);
  removeEvent(song, song.firstEvent);
  EXPECT_TRUE(song.timeMap.valid);
}

TEST(Timing, PointConversions) {
  Song song;
  addEvent(song, 0, 0, 0xFF, {4, 2, 24, 8}, metaTimeSignature);
  addEvent(song, 192, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(positionToTick(song, MusicalTime{0, 5, 0}), positionToTick(song, MusicalTime{1, 1, 0}));
  EXPECT_EQ(positionToTick(song, MusicalTime{2, 1, 7}), 96u * 9 + 7);
  EXPECT_EQ(tickToPosition(song, 96 * 9 + 7), (MusicalTime{2, 1, 7}));
  EXPECT_EQ(tickToMs(song, 960), 5000u);
  EXPECT_EQ(msToTick(song, 5000), 960u);
}

// Positions were packed into 14, 5 and 13 bits: at division 19200 tick 9600 of a beat showed as
// 1408, and bars past 16384 wrapped (99999:1:0 landed in bar 1695).
TEST(Timing, WidePositionsRoundTripThroughTextAndTick) {
  struct Case {
    const char* name;
    int16_t division;
    std::vector<int> signature;  // empty: 4/4
    const char* text;
    uint32_t tick;
  };
  const Case cases[] = {
      {"half a beat at division 19200", 19200, {}, "   1:01:9600", 9600},
      {"bar 99999", 96, {}, "99999:01:0000", 99998u * 384},
      {"the last tick of a whole-note beat of 255 at division 32767", 32767, {255, 0, 24, 8},
       "  10:255:131067", 131068u * 255 * 9 + 131068u * 254 + 131067},
      {"a bar per tick up to the last tick", 1, {1, 2, 24, 8}, "2147483648:01:0000", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Song song;
    song.division = c.division;
    if (!c.signature.empty())
      addEvent(song, 0, 0, statusMeta, {c.signature[0], c.signature[1], c.signature[2],
                                        c.signature[3]}, metaTimeSignature);
    addEvent(song, c.tick, 0, 0x90, {60, 100});
    timed(song);
    char buffer[positionTextSize];
    EXPECT_STREQ(formatPosition(tickToPosition(song, c.tick), buffer), c.text);
    EXPECT_EQ(positionToTick(song, parsePosition(c.text)), c.tick);
    EXPECT_EQ(positionToTick(song, tickToPosition(song, c.tick - 1)), c.tick - 1);
  }
  // A position past every tick there is stays past it instead of wrapping.
  Song song;
  addEvent(song, 0, 0, 0x90, {60, 100});
  timed(song);
  EXPECT_EQ(positionToTick(song, {UINT32_MAX, 0, 0}), UINT32_MAX);
}

// A time signature within a beat or bar counts its own beats and bars from there, and the
// position of an event is that of its tick, on either side of the signature in the list.
TEST(Timing, SignatureWithinABeatCarriesIntoItsOwnBeatsAndBars) {
  Song song;
  Event* before = addEvent(song, 336, 0, 0x90, {60, 100});        // 1:04:0048 in 4/4
  addEvent(song, 336, 0, statusMeta, {3, 3, 24, 8}, metaTimeSignature);  // 3/8: beats of 48
  Event* after = addEvent(song, 336, 0, 0x90, {61, 100});
  Event* later = addEvent(song, 336 + 48 * 3 + 5, 0, 0x90, {62, 100});
  timed(song);
  // 3 beats and 48 ticks become 4 beats of 3/8: one bar and one beat.
  EXPECT_EQ(tickToPosition(song, before->tick), (MusicalTime{1, 1, 0}));
  EXPECT_EQ(tickToPosition(song, after->tick), (MusicalTime{1, 1, 0}));
  EXPECT_EQ(tickToPosition(song, later->tick), (MusicalTime{2, 1, 5}));
  EXPECT_EQ(positionToTick(song, {2, 1, 5}), later->tick);
  EXPECT_EQ(positionToTick(song, {1, 1, 0}), 336u);
}

TEST(Timing, InsertEventAtTickGoesAfterEqualTicks) {
  Song song;
  addEvent(song, 0, 0, 0x90, {1, 1});
  Event* last = addEvent(song, 96, 0, 0x90, {1, 1});
  addEvent(song, 200, 0, 0x90, {1, 1});
  timed(song);
  Event* e = newEvent(2);
  e->tick = 96;
  e->track = 0;
  e->status = 0x90;
  insertEventAtTick(song, e);
  EXPECT_EQ(last->next(), e);
  EXPECT_EQ(e->timeMs, 500u);  // continues from the event at tick 96
    EXPECT_EQ(song.eventCount, 4u);
}

TEST(Timing, LongSongsKeepCountingAcrossTheMicrosecondWrap) {
  Song song;
  song.division = 1;
  addEvent(song, 0, 0, 0xFF, {0x0F, 0x42, 0x40}, metaTempo);  // one second per tick
  Event* before = addEvent(song, 4294, 0, 0x90, {1, 1});
  Event* after = addEvent(song, 4296, 0, 0x90, {1, 1});
  Event* twice = addEvent(song, 8600, 0, 0x90, {1, 1});
  timed(song);
  EXPECT_EQ(before->timeMs, 4294000u);
  EXPECT_EQ(after->timeMs, 4296000u);
  EXPECT_EQ(twice->timeMs, 8600000u);  // one step longer than the wrap loses nothing
}

// Songs whose values would divide by zero time without failing.
TEST(Timing, DegenerateValuesNeverDivideByZero) {
  Song zeroDivision;
  zeroDivision.division = 0;
  addEvent(zeroDivision, 96, 0, 0x90, {1, 1});
  timed(zeroDivision);
  EXPECT_EQ(zeroDivision.lastEvent->timeMs, 500u);

  Song tinyTempo;
  tinyTempo.division = 960;
  addEvent(tinyTempo, 0, 0, 0xFF, {0, 0, 100}, metaTempo);  // below one microsecond per tick
  addEvent(tinyTempo, 1000, 0, 0x90, {1, 1});
  timed(tinyTempo);
  EXPECT_EQ(msToTick(tinyTempo, 5), 48000u);  // 100 us per quarter: 960 ticks in 100 us

  Song zeroNumerator;
  addEvent(zeroNumerator, 0, 0, 0xFF, {0, 31, 24, 8}, metaTimeSignature);  // 0 beats of 0 ticks
  addEvent(zeroNumerator, 100, 0, 0x90, {1, 1});
  timed(zeroNumerator);
  EXPECT_EQ(tickToPosition(zeroNumerator, 200).bar, 200u);
  EXPECT_EQ(positionToTick(zeroNumerator, {3, 0, 0}), 3u);

  Song smpte;
  smpte.division = static_cast<int16_t>(0xE728);  // 25 frames of 40 ticks: a tick per ms
  addEvent(smpte, 0, 0, 0xFF, {0x0F, 0x42, 0x40}, metaTempo);  // tempo does not apply
  addEvent(smpte, 1500, 0, 0x90, {1, 1});
  timed(smpte);
  EXPECT_EQ(smpte.lastEvent->timeMs, 1500u);
  EXPECT_EQ(tickToMs(smpte, 2000), 2000u);
}

TEST(Timing, EmptySongCannotBeTimed) {
  Song song;
  EXPECT_EQ(retimeSong(song), 1);
  EXPECT_EQ(findEventAtTick(song, 0), nullptr);
  EXPECT_EQ(tickToMs(song, 96), 500u);
}

}  // namespace
}  // namespace duzidu
