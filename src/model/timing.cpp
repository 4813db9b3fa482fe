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

// Microseconds per tick for a tempo in microseconds per quarter note; an SMPTE division runs at
// its frame rate whatever the tempo. Never 0, so conversions never divide by zero.
uint32_t usPerTickFor(const Song& song, uint32_t tempo) {
  uint32_t perTick =
      isSmpte(song) ? 100000000u / smpteTicksPerSecond100(song) : tempo / ticksPerQuarter(song);
  return perTick ? perTick : 1;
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

uint32_t msFrom(const Song& song, const Event* anchor, uint32_t tick) {
  uint32_t anchorTick = anchor ? anchor->tick : 0;
  uint32_t anchorMs = anchor ? anchor->timeMs : 0;
  uint32_t perTick = tempoAt(song, anchor);
  uint64_t delta = tick - anchorTick;
  return anchorMs + static_cast<uint32_t>(delta * perTick / 1000);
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

// Real time accumulates in 64-bit microseconds, so neither a long song nor one long gap between
// events loses time, and each event's time is rounded to the nearest millisecond.
int retimeSong(Song& song) {
  if (song.eventCount == 0) return 1;
  uint32_t previousTick = 0;
  uint64_t micros = 0;
  uint32_t bars = 0, beats = 0, ticksInBeat = 0;
  uint32_t perTick = usPerTickFor(song, defaultTempo);
  uint32_t perBar = 4;
  uint32_t perBeat = beatTicks(song, 2);
  for (Event* event = song.firstEvent; event; event = event->next) {
    uint32_t delta = event->tick - previousTick;
    micros += uint64_t{delta} * perTick;
    auto ms = static_cast<uint32_t>((micros + 500) / 1000);
    event->timeMs = ms;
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
    if (event->status == statusMeta) {
      if (event->metaType == metaTempo) {
        if (event->length == 3)
          perTick = usPerTickFor(song, tempoValue(event));
        else
          song.warnings |= BadTempoLength;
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

Event* findEventAtTick(const Song& song, uint32_t tick) {
  return findLast(song, tick, [](const Event* e) { return e->tick; });
}

Event* findEventAtMs(const Song& song, uint32_t ms) {
  return findLast(song, ms, [](const Event* e) { return e->timeMs; });
}

Event* findEventAtPosition(const Song& song, MusicalTime position) {
  return findLast(song, position, [](const Event* e) { return e->position; });
}

uint32_t tempoAt(const Song& song, const Event* event) {
  const Event* tempo = lastTimingEvent(song, song.timeMap.tempos, event, isTempoEvent);
  return usPerTickFor(song, tempo ? tempoValue(tempo) : defaultTempo);
}

TimeSignature timeSignatureAt(const Song& song, const Event* event) {
  const Event* signature =
      lastTimingEvent(song, song.timeMap.signatures, event, isTimeSignatureEvent);
  if (!signature) return {4, 4};
  return {signature->data[0], 1u << (signature->data[1] % 32)};
}

uint32_t tickToMs(const Song& song, uint32_t tick) {
  return msFrom(song, findEventAtTick(song, tick), tick);
}

uint32_t msToTick(const Song& song, uint32_t ms) {
  const Event* anchor = findEventAtMs(song, ms);
  uint32_t anchorTick = anchor ? anchor->tick : 0;
  uint32_t anchorMs = anchor ? anchor->timeMs : 0;
  uint64_t delta = ms - anchorMs;
  uint32_t perTick = tempoAt(song, anchor);
  return anchorTick + static_cast<uint32_t>(delta * 1000 / perTick);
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
  event->timeMs = msFrom(song, anchor, event->tick);
  event->position = positionFrom(song, anchor, event->tick);
  linkEventAfter(song, anchor, event);
}

}  // namespace duzidu
