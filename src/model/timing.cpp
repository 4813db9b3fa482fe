#include "model/timing.h"

#include <algorithm>
#include <vector>

namespace duzidu {

namespace {

constexpr uint32_t defaultTempo = 500000;  // microseconds per quarter note

bool isSmpte(const Song& song) { return song.division < 0; }

// Ticks per second of an SMPTE division: frames per second (the negated high byte; 29 stands
// for 29.97 drop-frame) times ticks per frame, in hundredths to keep 29.97 exact.
uint32_t smpteTicksPerSecond100(const Song& song) {
  auto fps = static_cast<uint32_t>(-static_cast<int8_t>(static_cast<uint16_t>(song.division) >> 8));
  uint32_t perFrame = static_cast<uint16_t>(song.division) & 0xFF;
  uint32_t fps100 = fps == 29 ? 2997 : fps * 100;
  uint32_t result = fps100 * perFrame;
  return result ? result : 100;
}

// Time units per microsecond (timeMap.h).
uint32_t timeScale(const Song& song) {
  return isSmpte(song) ? smpteTicksPerSecond100(song) : ticksPerQuarter(song);
}

// Time units per tick at a tempo in microseconds per quarter note; an SMPTE division runs at its
// frame rate whatever the tempo. Never 0, so conversions never divide by zero.
uint32_t tickRate(const Song& song, uint32_t tempo) {
  constexpr uint32_t smpteRate = 100000000;  // 10^6 us times 100: the scale is in hundredths
  return isSmpte(song) ? smpteRate : std::max(tempo, 1u);
}

// Whole milliseconds of an exact time, half up; a time past 2^32 - 1 ms stays there.
uint32_t roundedMs(uint64_t time, uint32_t scale) {
  uint64_t perMs = uint64_t{scale} * 1000;  // even, so its half is exact
  uint64_t ms = (time + perMs / 2) / perMs;
  return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

uint32_t tempoValue(const Event* event) {
  return (uint32_t{event->data()[0]} << 16) | (uint32_t{event->data()[1]} << 8) | event->data()[2];
}

uint32_t beatTicks(const Song& song, uint32_t denominatorExponent) {
  uint32_t ticks = (ticksPerQuarter(song) * 4) >> (denominatorExponent % 32);
  return ticks ? ticks : 1;
}

// Shared by the searches: the last event whose key is <= value, through the index.
template <typename Key>
Event* findLast(const Song& song, uint32_t value, Key key) {
  if (!song.firstEvent || key(song.firstEvent) > value) return nullptr;
  if (key(song.lastEvent) <= value) return song.lastEvent;
  if (song.eventIndex.size() != song.eventCount) {
    // The index is stale (a caller broke the rule); a walk is slow but right.
    Event* found = song.firstEvent;
    for (Event* event = song.firstEvent; event && key(event) <= value; event = event->next())
      found = event;
    return found;
  }
  uint32_t lo = 0, hi = song.eventCount;
  for (;;) {
    uint32_t mid = lo + (hi - lo) / 2;
    if (key(song.eventIndex[mid]) > value)
      hi = mid;
    else if (key(song.eventIndex[mid + 1]) > value)
      return song.eventIndex[mid];
    else
      lo = mid;
  }
}

uint64_t timeFrom(const TempoPoint& point, uint32_t tick) {
  return point.time + uint64_t{tick - point.tick} * point.rate;
}

// The last point at or before the tick, of points by tick whose first is at tick 0.
template <typename Point>
const Point& pointAt(const std::vector<Point>& points, uint32_t tick) {
  auto after = std::upper_bound(points.begin() + 1, points.end(), tick,
                                [](uint32_t t, const Point& point) { return t < point.tick; });
  return *(after - 1);
}

MusicalTime positionFrom(const MeterPoint& point, uint32_t tick) {
  uint64_t ticks = uint64_t{point.position.tick} + (tick - point.tick);
  uint64_t beats = point.position.beat + ticks / point.beatTicks;
  uint64_t bar = point.position.bar + beats / point.barBeats;
  return {static_cast<uint32_t>(bar), static_cast<uint32_t>(beats % point.barBeats),
          static_cast<uint32_t>(ticks % point.beatTicks)};
}

}  // namespace

uint32_t ticksPerQuarter(const Song& song) {
  if (song.division > 0) return static_cast<uint32_t>(song.division);
  if (song.division == 0) return 96;
  uint32_t half = smpteTicksPerSecond100(song) / 200;
  return half ? half : 1;
}

int retimeSong(Song& song) {
  TimeMapBuilder map(song);
  uint32_t scale = timeScale(song);
  for (Event* event = song.firstEvent; event; event = event->next()) {
    event->timeMs = roundedMs(map.timeAt(event->tick), scale);
    map.add(*event);
    if (event->isMeta(metaTempo) && event->length != 3) song.warnings |= BadTempoLength;
    if (event->isMeta(metaTimeSignature) && event->length != 4)
      song.warnings |= BadTimeSignatureLength;
  }
  song.timeMap = map.finish();
  return song.eventCount == 0 ? 1 : 0;
}

TimeMapBuilder::TimeMapBuilder(const Song& song) : song_(song) {
  map_.division = song.division;
  map_.scale = timeScale(song);
  map_.tempos.push_back({0, tickRate(song, defaultTempo), 0});
  map_.meters.push_back({0, 4, 4, 4, beatTicks(song, 2), {}});
}

void TimeMapBuilder::add(const Event& event) {
  if (isTempoEvent(event)) {
    TempoPoint& last = map_.tempos.back();
    // An out-of-order list must not give the map a tick before its last point.
    uint32_t tick = std::max(event.tick, last.tick);
    TempoPoint point{tick, tickRate(song_, tempoValue(&event)), timeAt(tick)};
    if (last.tick == tick)
      last = point;  // the last tempo on a tick is the one that counts
    else
      map_.tempos.push_back(point);
  } else if (isTimeSignatureEvent(event)) {
    MeterPoint& last = map_.meters.back();
    uint32_t tick = std::max(event.tick, last.tick);
    MeterPoint point{tick,
                     event.data()[0],
                     1u << (event.data()[1] % 32),
                     event.data()[0] ? event.data()[0] : 1u,
                     beatTicks(song_, event.data()[1]),
                     positionFrom(last, tick)};
    point.position = positionFrom(point, tick);  // in the new beats and bars
    if (last.tick == tick)
      last = point;
    else
      map_.meters.push_back(point);
  }
}

uint64_t TimeMapBuilder::timeAt(uint32_t tick) const {
  const TempoPoint& last = map_.tempos.back();
  return tick > last.tick ? timeFrom(last, tick) : last.time;
}

TimeMap TimeMapBuilder::finish() {
  map_.valid = true;
  return std::move(map_);
}

Event* findEventAtTick(const Song& song, uint32_t tick) {
  return findLast(song, tick, [](const Event* e) { return e->tick; });
}

Event* findEventAtMs(const Song& song, uint32_t ms) {
  return findLast(song, ms, [](const Event* e) { return e->timeMs; });
}

uint32_t tempoTenthsAt(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    // Tenths of quarters per minute: 600,000,000 us times the scale over the units of a quarter.
    uint64_t quarter = uint64_t{pointAt(map.tempos, tick).rate} * ticksPerQuarter(song);
    uint64_t tenths = (uint64_t{600000000} * map.scale * 2 + quarter) / (quarter * 2);
    return tenths > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(tenths);
  });
}

TimeSignature timeSignatureAt(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    const MeterPoint& meter = pointAt(map.meters, tick);
    return TimeSignature{meter.numerator, meter.denominator};
  });
}

uint32_t tickToMs(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    return roundedMs(timeFrom(pointAt(map.tempos, tick), tick), map.scale);
  });
}

uint32_t msToTick(const Song& song, uint32_t ms) {
  return withTimeMap(song, [&](const TimeMap& map) {
    // At most 2^32 ms times 10^3 times a scale below 2^22: within 64 bits.
    uint64_t time = uint64_t{ms} * 1000 * map.scale;
    auto after = std::upper_bound(map.tempos.begin() + 1, map.tempos.end(), time,
                                  [](uint64_t t, const TempoPoint& point) { return t < point.time; });
    const TempoPoint& point = *(after - 1);
    uint64_t offset = time - point.time;
    uint64_t ticks = offset / point.rate + (offset % point.rate * 2 > point.rate ? 1 : 0);
    uint64_t tick = point.tick + ticks;
    return tick > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(tick);
  });
}

MusicalTime tickToPosition(const Song& song, uint32_t tick) {
  return withTimeMap(song,
                     [&](const TimeMap& map) { return positionFrom(pointAt(map.meters, tick), tick); });
}

uint32_t positionToTick(const Song& song, MusicalTime position) {
  return withTimeMap(song, [&](const TimeMap& map) {
    // The last meter at or before the position; positions of meters never fall, and every
    // position lies at or after the first.
    auto after = std::upper_bound(
        map.meters.begin() + 1, map.meters.end(), position,
        [](const MusicalTime& p, const MeterPoint& meter) { return p < meter.position; });
    const MeterPoint& meter = *(after - 1);
    const MusicalTime& from = meter.position;
    // Below 2^32 bars of 255 beats of 2^17 ticks: within 64 bits, and never negative, as the
    // meter's position is within its bars and beats.
    int64_t beats = (int64_t{position.bar} - from.bar) * meter.barBeats +
                    (int64_t{position.beat} - from.beat);
    int64_t tick = meter.tick + beats * meter.beatTicks + (int64_t{position.tick} - from.tick);
    return static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, UINT32_MAX));
  });
}

BarSpan barSpanAt(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    auto after = std::upper_bound(map.meters.begin() + 1, map.meters.end(), tick,
                                  [](uint32_t t, const MeterPoint& point) { return t < point.tick; });
    const MeterPoint& meter = *(after - 1);
    MusicalTime position = positionFrom(meter, tick);
    uint64_t end = tick + uint64_t{meter.barBeats - position.beat} * meter.beatTicks - position.tick;
    if (after != map.meters.end()) end = std::min<uint64_t>(end, after->tick);
    return BarSpan{position.bar, end};
  });
}

void insertEventAtTick(Song& song, Event* event) {
  event->timeMs = tickToMs(song, event->tick);
  linkEventAfter(song, findEventAtTick(song, event->tick), event);
}

}  // namespace duzidu
