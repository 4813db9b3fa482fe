/*
 * Turns the song's time map into click times and the note messages that sound them.
 * metronomeClicks walks each meter segment beat by beat. countInClicks lays out bars from the
 * meter and tempo in force at the start. planClicks joins both into one timeline of channel-10
 * note pairs, with the song's clicks shifted by the count-in's length and everything sorted by
 * time.
 */
#include "playback/metronome.h"

#include <algorithm>

#include "model/timeMap.h"
#include "model/timing.h"

namespace duzidu {

namespace {

// A click sounds this long, or half the time to the next one where beats come faster.
constexpr uint32_t clickLengthMs = 50;

// The last point at or before the tick, of points by tick whose first is at tick 0.
template <typename Point>
const Point& pointAt(const std::vector<Point>& points, uint32_t tick) {
  // The search starts at the second point, so the result is never before the first; the list must
  // not be empty.
  auto after = std::upper_bound(points.begin() + 1, points.end(), tick,
                                [](uint32_t t, const Point& point) { return t < point.tick; });
  return *(after - 1);
}

void addClickNote(std::vector<ClickMessage>& out, uint32_t ms, uint32_t lengthMs, bool accent,
                  uint16_t count, const MetronomeSettings& settings) {
  constexpr uint8_t noteOn = 0x99, noteOff = 0x89;  // channel 10
  uint8_t note = accent ? settings.accentNote : settings.beatNote;
  uint8_t velocity = accent ? settings.accentVelocity : settings.beatVelocity;
  out.push_back({ms, {noteOn, note, velocity}, 3, count});
  out.push_back({ms + lengthMs, {noteOff, note, 0}, 3, 0});
}

// Each click's note, as long as clickLengthMs or half the gap to the next click.
void addClickNotes(std::vector<ClickMessage>& out, const std::vector<Click>& clicks,
                   uint32_t offsetMs, bool counting, const MetronomeSettings& settings,
                   uint32_t endMs) {
  for (size_t i = 0; i < clicks.size(); ++i) {
    uint32_t next = i + 1 < clicks.size() ? clicks[i + 1].ms : endMs;
    // A click at or past the next one's time gets gap 0, and the max still gives it 1 ms; clicks
    // 500 ms apart sound 50 ms, clicks 60 ms apart sound 30 ms.
    uint32_t gap = next > clicks[i].ms ? next - clicks[i].ms : 0;
    uint32_t length = std::max<uint32_t>(1, std::min(clickLengthMs, gap / 2));
    auto count = static_cast<uint16_t>(counting ? i + 1 : 0);
    addClickNote(out, offsetMs + clicks[i].ms, length, clicks[i].beat == 0, count, settings);
  }
}

}  // namespace

std::vector<Click> metronomeClicks(const Song& song, uint32_t fromTick, uint32_t toTick) {
  std::vector<Click> clicks;
  withTimeMap(song, [&](const TimeMap& map) {
    for (size_t i = 0; i < map.meters.size(); ++i) {
      const MeterPoint& meter = map.meters[i];
      uint64_t end = i + 1 < map.meters.size() ? map.meters[i + 1].tick : uint64_t{toTick};
      end = std::min<uint64_t>(end, toTick);
      // A signature in the middle of a beat starts counting at the next whole beat.
      uint64_t tick = meter.tick;
      uint64_t beat = meter.position.beat;
      uint64_t bar = meter.position.bar;
      if (meter.position.tick != 0) {
        // Example: with 480-tick beats and a signature 120 ticks into a beat, tick moves 360 ahead
        // to the next whole beat.
        tick += meter.beatTicks - meter.position.tick % meter.beatTicks;
        ++beat;
      }
      if (tick < fromTick) {
        // Rounds up to whole beats: from tick 1000 with 480-tick beats starting at 0, it skips 3
        // beats and lands on 1440.
        uint64_t skipped = (fromTick - tick + meter.beatTicks - 1) / meter.beatTicks;
        tick += skipped * meter.beatTicks;
        beat += skipped;
      }
      // Beats past a bar's length carry into the bar number: beat 5 in four-beat bars is one bar
      // on, beat 1.
      for (; tick < end; tick += meter.beatTicks, ++beat) {
        auto at = static_cast<uint32_t>(tick);
        clicks.push_back({at, tickToMs(song, at),
                          static_cast<uint32_t>(bar + beat / meter.barBeats),
                          static_cast<uint32_t>(beat % meter.barBeats)});
      }
    }
    return 0;
  });
  return clicks;
}

CountIn countInClicks(const Song& song, uint32_t startTick, uint32_t bars) {
  CountIn countIn;
  if (bars == 0) return countIn;
  withTimeMap(song, [&](const TimeMap& map) {
    const MeterPoint& meter = pointAt(map.meters, startTick);
    const TempoPoint& tempo = pointAt(map.tempos, startTick);
    // Exact beat times, rounded once each, so the count does not drift.
    const uint64_t beatUnits = uint64_t{meter.beatTicks} * tempo.rate;
    const uint64_t perMs = uint64_t{map.scale} * 1000;
    auto ms = [&](uint64_t beats) {
      // Adding half of perMs rounds to the nearest millisecond.
      return static_cast<uint32_t>((beats * beatUnits + perMs / 2) / perMs);
    };
    uint32_t beats = bars * meter.barBeats;
    for (uint32_t i = 0; i < beats; ++i)
      countIn.clicks.push_back({startTick, ms(i), i / meter.barBeats, i % meter.barBeats});
    countIn.lengthMs = ms(beats);
    return 0;
  });
  return countIn;
}

ClickPlan planClicks(const Song& song, uint32_t startTick, const MetronomeSettings& settings) {
  ClickPlan plan;
  if (settings.mode == MetronomeMode::Off) return plan;
  CountIn countIn = countInClicks(song, startTick, std::min(settings.countInBars, maxCountInBars));
  if (!countIn.clicks.empty()) {
    plan.countInMs = countIn.lengthMs;
    // The count-in fills whole bars, so the last click's beat plus one is the number of beats in a
    // bar.
    plan.countInBarBeats = countIn.clicks.back().beat + 1;
    addClickNotes(plan.messages, countIn.clicks, 0, true, settings, countIn.lengthMs);
    plan.messages.push_back({countIn.lengthMs, {0, 0, 0}, 0, 0});
  }
  if (settings.mode == MetronomeMode::WhilePlaying) {
    uint32_t endTick = songEndTick(song);
    uint32_t startMs = tickToMs(song, startTick);
    std::vector<Click> clicks = metronomeClicks(song, startTick, endTick);
    // Song clicks become relative to the start here, and addClickNotes then puts them after the
    // count-in.
    for (Click& click : clicks) click.ms -= startMs;
    uint32_t endMs = tickToMs(song, endTick) - startMs;
    addClickNotes(plan.messages, clicks, plan.countInMs, false, settings, endMs);
  }
  // A short last click's off may follow the count-in's end; the thread sends by time.
  std::stable_sort(plan.messages.begin(), plan.messages.end(),
                   [](const ClickMessage& a, const ClickMessage& b) { return a.ms < b.ms; });
  return plan;
}

std::string countInText(uint32_t count, uint32_t barBeats) {
  // Example: count 6 with 4 beats a bar gives index 5, so "Count-in 2.2".
  if (count == 0 || barBeats == 0) return {};
  uint32_t index = count - 1;
  return "Count-in " + std::to_string(index / barBeats + 1) + "." +
         std::to_string(index % barBeats + 1);
}

}  // namespace duzidu
