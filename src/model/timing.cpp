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
  return (uint32_t{event->data[0]} << 16) | (uint32_t{event->data[1]} << 8) | event->data[2];
}

uint32_t beatTicks(const Song& song, uint32_t denominatorExponent) {
  uint32_t ticks = (ticksPerQuarter(song) * 4) >> (denominatorExponent % 32);
  return ticks ? ticks : 1;
}

uint32_t beatTicks(const Song& song, const TimeSignature& signature) {
  uint32_t ticks = signature.denominator ? ticksPerQuarter(song) * 4 / signature.denominator : 0;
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
    for (Event* event = song.firstEvent; event && key(event) <= value; event = event->next)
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

// The song's map while it is current, else one gathered from the list now (slow but right).
template <typename Use>
auto withTimeMap(const Song& song, Use use) {
  if (song.timeMap.valid && song.timeMap.division == song.division) return use(song.timeMap);
  TimeMapBuilder builder(song);
  for (const Event* event = song.firstEvent; event; event = event->next) builder.add(*event);
  return use(builder.finish());
}

// The last tempo point at or before the tick.
const TempoPoint& tempoPointAt(const TimeMap& map, uint32_t tick) {
  auto after = std::upper_bound(map.tempos.begin() + 1, map.tempos.end(), tick,
                                [](uint32_t t, const TempoPoint& point) { return t < point.tick; });
  return *(after - 1);
}

uint64_t timeFrom(const TempoPoint& point, uint32_t tick) {
  return point.time + uint64_t{tick - point.tick} * point.rate;
}

// The last event of a kind at or before `event` in list order, or null: from the time map while
// it is valid and `event` is in the indexed list, else by walking back.
const Event* lastTimingEvent(const Song& song, const std::vector<const Event*>& map,
                             const Event* event, bool (*isKind)(const Event&)) {
  if (!event) return nullptr;
  if (song.timeMap.valid && event->index < song.eventIndex.size() &&
      song.eventIndex[event->index] == event) {
    auto after = std::upper_bound(map.begin(), map.end(), event->index,
                                  [](uint32_t index, const Event* e) { return index < e->index; });
    return after == map.begin() ? nullptr : *(after - 1);
  }
  for (; event; event = event->prev)
    if (isKind(*event)) return event;
  return nullptr;
}

MusicalTime positionFrom(const Song& song, const Event* anchor, uint32_t tick) {
  uint32_t anchorTick = anchor ? anchor->tick : 0;
  MusicalTime anchorPos = anchor ? anchor->position : 0;
  TimeSignature signature = timeSignatureAt(song, anchor);
  uint32_t perBeat = beatTicks(song, signature);
  uint32_t perBar = signature.numerator ? signature.numerator : 1;
  uint32_t bar = positionBar(anchorPos), beat = positionBeat(anchorPos);
  uint32_t k = positionTick(anchorPos) + (tick - anchorTick);
  if (k >= perBeat) {
    beat += k / perBeat;
    k %= perBeat;
    if (beat >= perBar) {
      bar += beat / perBar;
      beat %= perBar;
    }
  }
  return packPosition(bar, beat, k);
}

}  // namespace

uint32_t ticksPerQuarter(const Song& song) {
  if (song.division > 0) return static_cast<uint32_t>(song.division);
  if (song.division == 0) return 96;
  uint32_t half = smpteTicksPerSecond100(song) / 200;
  return half ? half : 1;
}

int retimeSong(Song& song) {
  if (song.eventCount == 0) return 1;
  TimeMapBuilder map(song);
  uint32_t scale = timeScale(song);
  uint32_t previousTick = 0;
  uint32_t bars = 0, beats = 0, ticksInBeat = 0;
  uint32_t perBar = 4;
  uint32_t perBeat = beatTicks(song, 2);
  for (Event* event = song.firstEvent; event; event = event->next) {
    uint32_t delta = event->tick - previousTick;
    event->timeMs = roundedMs(map.timeAt(event->tick), scale);
    ticksInBeat += delta;
    if (ticksInBeat >= perBeat) {
      beats += ticksInBeat / perBeat;
      ticksInBeat %= perBeat;
      if (beats >= perBar) {
        bars += beats / perBar;
        beats %= perBar;
      }
    }
    event->position = packPosition(bars, beats, ticksInBeat);
    previousTick = event->tick;
    map.add(*event);
    if (event->status == statusMeta) {
      if (event->metaType == metaTempo) {
        if (event->length != 3) song.warnings |= BadTempoLength;
      } else if (event->metaType == metaTimeSignature) {
        if (event->length == 4) {
          perBar = event->data[0] ? event->data[0] : 1;
          perBeat = beatTicks(song, event->data[1]);
        } else {
          song.warnings |= BadTimeSignatureLength;
        }
      }
    }
  }
  return 0;
}

TimeMapBuilder::TimeMapBuilder(const Song& song) : song_(song) {
  map_.division = song.division;
  map_.scale = timeScale(song);
  map_.tempos.push_back({0, tickRate(song, defaultTempo), 0});
}

void TimeMapBuilder::add(const Event& event) {
  if (isTimeSignatureEvent(event)) map_.signatures.push_back(&event);
  if (!isTempoEvent(event)) return;
  TempoPoint& last = map_.tempos.back();
  // An out-of-order list must not give the map a tick before its last point.
  uint32_t tick = std::max(event.tick, last.tick);
  TempoPoint point{tick, tickRate(song_, tempoValue(&event)), timeAt(tick)};
  if (last.tick == tick)
    last = point;  // the last tempo on a tick is the one that counts
  else
    map_.tempos.push_back(point);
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

Event* findEventAtPosition(const Song& song, MusicalTime position) {
  return findLast(song, position, [](const Event* e) { return e->position; });
}

uint32_t tempoTenthsAt(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    // Tenths of quarters per minute: 600,000,000 us times the scale over the units of a quarter.
    uint64_t quarter = uint64_t{tempoPointAt(map, tick).rate} * ticksPerQuarter(song);
    uint64_t tenths = (uint64_t{600000000} * map.scale * 2 + quarter) / (quarter * 2);
    return tenths > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(tenths);
  });
}

TimeSignature timeSignatureAt(const Song& song, const Event* event) {
  const Event* signature =
      lastTimingEvent(song, song.timeMap.signatures, event, isTimeSignatureEvent);
  if (!signature) return {4, 4};
  return {signature->data[0], 1u << (signature->data[1] % 32)};
}

uint32_t tickToMs(const Song& song, uint32_t tick) {
  return withTimeMap(song, [&](const TimeMap& map) {
    return roundedMs(timeFrom(tempoPointAt(map, tick), tick), map.scale);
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
  return positionFrom(song, findEventAtTick(song, tick), tick);
}

uint32_t positionToTick(const Song& song, MusicalTime position) {
  const Event* anchor = findEventAtPosition(song, position);
  uint32_t anchorTick = anchor ? anchor->tick : 0;
  MusicalTime anchorPos = anchor ? anchor->position : 0;
  TimeSignature signature = timeSignatureAt(song, anchor);
  uint32_t perBeat = beatTicks(song, signature);
  uint32_t beats = (positionBeat(position) - positionBeat(anchorPos)) +
                   (positionBar(position) - positionBar(anchorPos)) * signature.numerator;
  return beats * perBeat + positionTick(position) + anchorTick - positionTick(anchorPos);
}

void insertEventAtTick(Song& song, Event* event) {
  Event* anchor = findEventAtTick(song, event->tick);
  event->timeMs = tickToMs(song, event->tick);
  event->position = positionFrom(song, anchor, event->tick);
  linkEventAfter(song, anchor, event);
}

}  // namespace duzidu
