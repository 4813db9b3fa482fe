/*
 * Inserts, replaces and deletes tempo events, and when asked keeps each other event at its clock
 * time by moving it to the tick whose time under the new tempo map lies nearest its old time.
 * Times are exact values from a TimeMap. timeOn turns a tick into a time under one map, tickOn
 * turns a time back into the nearest tick under another, and keptTick chains the two from a
 * before-map to an after-map. Callers take the before-map before the edit changes anything; the
 * after-map is read once the edited song has been sorted and retimed. rangeEditKeepingTime wraps a
 * range edit in the same way: it records each event's address with its old tick and time, then
 * puts the surviving events back at those times inside a second bracket.
 */
#include "edit/tempoChange.h"

#include <algorithm>

#include "document/editBracket.h"
#include "document/restructure.h"
#include "edit/noteMoves.h"
#include "model/timing.h"

namespace duzidu {

namespace {

// The largest value the three data bytes of a tempo event can hold.
constexpr uint32_t largestTempo = 0xFFFFFF;

// The exact time of a tick under a map (timeMap.h: units of 1/scale microsecond).
uint64_t timeOn(const TimeMap& map, uint32_t tick) {
  // Searching from the second point makes after - 1 the last tempo point at or before the tick, so
  // the map needs at least one tempo point.
  auto after = std::upper_bound(map.tempos.begin() + 1, map.tempos.end(), tick,
                                [](uint32_t t, const TempoPoint& point) { return t < point.tick; });
  const TempoPoint& point = *(after - 1);
  // Time grows linearly from the point at its rate per tick.
  return point.time + uint64_t{tick - point.tick} * point.rate;
}

// The tick whose exact time under the map lies nearest to `time`, the earlier of two as near.
uint32_t tickOn(const TimeMap& map, uint64_t time) {
  auto after = std::upper_bound(map.tempos.begin() + 1, map.tempos.end(), time,
                                [](uint64_t t, const TempoPoint& point) { return t < point.time; });
  const TempoPoint& point = *(after - 1);
  uint64_t offset = time - point.time;
  // A remainder over half a tick rounds up and exactly half rounds down, which picks the earlier
  // tick: with rate 10 and offset 25, the result is 2 ticks, not 3.
  uint64_t ticks = offset / point.rate + (offset % point.rate * 2 > point.rate ? 1 : 0);
  // Capped at INT32_MAX before clampTickToSong.
  return clampTickToSong(int64_t(std::min<uint64_t>(point.tick + ticks, INT32_MAX)));
}

uint32_t keptTick(const TimeMap& before, const TimeMap& after, uint32_t tick) {
  return tickOn(after, timeOn(before, tick));
}

}  // namespace

TimeMap currentTimeMap(const Song& song) {
  if (song.timeMap.valid && song.timeMap.division == song.division) return song.timeMap;
  TimeMapBuilder builder(song);
  for (const Event* event = song.firstEvent; event; event = event->next()) builder.add(*event);
  return builder.finish();
}

std::vector<uint32_t> keepTimeTicks(const Song& song, const TimeMap& before,
                                    const TimeMap& after) {
  std::vector<uint32_t> ticks;
  ticks.reserve(song.eventCount);
  for (const Event* event = song.firstEvent; event; event = event->next())
    ticks.push_back(event->isTimingMeta() ? event->tick : keptTick(before, after, event->tick));
  return ticks;
}

void keepClockTime(Song& song, const TimeMap& before) {
  const TimeMap after = currentTimeMap(song);
  const std::vector<uint32_t> ticks = keepTimeTicks(song, before, after);
  size_t i = 0;
  // The ticks are handed back by position, so the list must not change between keepTimeTicks and
  // this loop.
  for (Event* event = song.firstEvent; event; event = event->next()) event->tick = ticks[i++];
  // Track ends move by the same rule, so each track's rest keeps its clock length.
  for (TrackEntry& entry : song.tracks) entry.endTick = keptTick(before, after, entry.endTick);
  // Moved events can pass timing meta events, so the list is sorted and retimed again.
  sortEvents(song);
  retimeSong(song);
}

bool tempoDiffersAt(const Song& song, const TimeMap& map, const Event& tempo, uint32_t tick) {
  // With a negative division (SMPTE timing in a Standard MIDI File), tempo events do not set the
  // timing, so no tempo counts as a change.
  if (!isTempoEvent(tempo) || song.division < 0) return false;
  constexpr uint32_t defaultTempo = 500000;
  // The three data bytes are read big-endian, and zero counts as 1.
  const uint32_t value = std::max(
      1u, uint32_t{tempo.data()[0]} << 16 | uint32_t{tempo.data()[1]} << 8 | tempo.data()[2]);
  // At tick 0, or with no tempo points, the comparison is with the default of 500000 microseconds
  // per quarter (120 BPM).
  if (tick == 0 || map.tempos.empty()) return value != defaultTempo;
  // Looking at tick - 1 compares the event with the tempo in force before it rather than with its
  // own point.
  auto after = std::upper_bound(map.tempos.begin() + 1, map.tempos.end(), tick - 1,
                                [](uint32_t t, const TempoPoint& point) { return t < point.tick; });
  return (after - 1)->rate != value;
}

bool eventsFollow(const Song& song, uint32_t tick) {
  // Walks back from the last event only while the ticks lie after `tick`.
  for (const Event* event = song.lastEvent; event && event->tick > tick; event = event->prev())
    if (!event->isTimingMeta()) return true;
  return false;
}

uint32_t tempoFromBpm(uint64_t bpmThousandths) {
  // Zero would divide by zero; 0 is also the result for any tempo out of range.
  if (bpmThousandths == 0) return 0;
  // 60,000,000 microseconds a minute, in thousandths of a quarter: rounded to the nearest.
  const uint64_t perMinute = uint64_t{60000000} * 1000;
  // 120 BPM is 120000: (1.2e11 + 120000) / 240000 = 500000.
  uint64_t tempo = (perMinute * 2 + bpmThousandths) / (bpmThousandths * 2);
  return tempo >= 1 && tempo <= largestTempo ? uint32_t(tempo) : 0;
}

EditResult insertTempo(Document& doc, uint32_t tick, uint32_t microsPerQuarter, TempoKeep keep) {
  if (microsPerQuarter == 0 || microsPerQuarter > largestTempo)
    return EditResult::refused("a tempo lies between 1 and 16777215 microseconds per quarter");
  if (tick > INT32_MAX) return EditResult::refused("the tick lies beyond what a song can hold");
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  Song& song = doc.song;
  Event* existing = nullptr;
  // The list is ordered by tick, so the scan stops past the tick. When several tempo events share
  // the tick, the last one found is edited.
  for (Event* event = song.firstEvent; event && event->tick <= tick; event = event->next())
    if (event->tick == tick && isTempoEvent(*event)) existing = event;
  const uint8_t bytes[3] = {uint8_t(microsPerQuarter >> 16), uint8_t(microsPerQuarter >> 8),
                            uint8_t(microsPerQuarter)};
  // Allocated before the snapshot, so a memory failure is refused with the song released and
  // nothing recorded.
  Event* added = existing ? nullptr : makeEvent(tick, 0, statusMeta, metaTempo, bytes, 3);
  if (!existing && !added) {
    releaseSong(doc);
    return EditResult::refused("not enough memory for the tempo event");
  }
  const TimeMap before = currentTimeMap(song);
  if (!beforeEdit(doc)) {
    freeEvent(added);
    return EditResult::refused(noSnapshotReason);
  }
  // A tempo already at the tick is overwritten in place, so this adds no second tempo at one tick.
  if (existing) {
    std::copy(bytes, bytes + 3, existing->data());
  } else {
    // New tempo events go on track 0, which must exist.
    ensureTrackCount(song, 1);
    insertEventAtTick(song, added);
  }
  // The song is ordered and timed before keepClockTime reads its new map.
  sortEvents(song);
  retimeSong(song);
  if (keep == TempoKeep::ClockTime) keepClockTime(song, before);
  afterEdit(doc);
  return EditResult::done();
}

bool rangeMovesTempo(const Song& song, const Range& range, bool removes) {
  const uint32_t from = range.wholeSong() ? 0 : range.from;
  const TimeMap map = currentTimeMap(song);
  bool tempo = false;
  bool stays = false;
  // Only events at or after the range's start are scanned.
  for (const Event* event = song.lastEvent; event && event->tick >= from; event = event->prev()) {
    // A tempo counts only on a track the range holds, and only when it changes the tempo in force
    // just before it.
    if (isTempoEvent(*event))
      tempo |= range.holdsTrack(event->track) && tempoDiffersAt(song, map, *event, event->tick);
    else if (!event->isTimingMeta())
      stays |= !removes || !range.holds(*event);
  }
  // True only when an effective tempo change would move while some other event at or after the
  // start stays, so the clock times of the events that stay would shift.
  return tempo && stays;
}

namespace {

// Where one event or track end lay before the range edit.
struct Before {
  uint32_t tick;
  uint64_t time;
};

// The time an event or track end that lay at `was` and lies at `is` now should have: its old
// time, less the deleted span's old length or plus the slid span's new length.
uint64_t keptTime(const TimeMap& before, const TimeMap& after, uint32_t from, const Before& was,
                  uint32_t is) {
  // Moved earlier means a span was cut. With from 960 and an event moved from 2400 to 1920, cut is
  // 480, and the time drops by the old length of ticks 960 to 1440.
  if (is < was.tick) {
    const uint32_t cut = was.tick - is;
    return was.time - (timeOn(before, from + cut) - timeOn(before, from));
  }
  // Moved later means a slide; the added time is measured under the new map.
  if (is > was.tick) {
    const uint32_t gap = is - was.tick;
    return was.time + (timeOn(after, from + gap) - timeOn(after, from));
  }
  return was.time;
}

}  // namespace

bool rangeEditKeepingTime(Document& doc, uint32_t from, const std::function<bool()>& edit) {
  Song& song = doc.song;
  const TimeMap before = currentTimeMap(song);
  // The survivors keep their blocks through the edit: their addresses find them again.
  std::vector<std::pair<const Event*, Before>> events;
  // The entries are then sorted by address so each event can be found again by binary search.
  events.reserve(song.eventCount);
  for (const Event* event = song.firstEvent; event; event = event->next())
    events.push_back({event, {event->tick, timeOn(before, event->tick)}});
  std::sort(events.begin(), events.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Before> ends;
  for (const TrackEntry& entry : song.tracks)
    ends.push_back({entry.endTick, timeOn(before, entry.endTick)});

  // A failed edit leaves nothing to adjust.
  if (!edit()) return false;
  // The move belongs to the edit just made: its bracket takes no snapshot of its own, so Undo
  // takes both back at once.
  if (!acquireSong(doc)) return true;
  // The flag is set only while the bracket opens.
  doc.undoRestoring = true;
  const bool open = beforeEdit(doc);
  doc.undoRestoring = false;
  // When the second bracket cannot open, the edit stands with the ticks it gave and still reports
  // success.
  if (!open) return true;
  const TimeMap after = currentTimeMap(song);
  for (Event* event = song.firstEvent; event; event = event->next()) {
    // Timing meta events keep the ticks the edit gave them, which fixes the after-map.
    if (event->isTimingMeta()) continue;
    auto found = std::lower_bound(
        events.begin(), events.end(), event,
        [](const std::pair<const Event*, Before>& entry, const Event* e) { return entry.first < e; });
    // An event whose address was not recorded before the edit keeps its tick.
    if (found == events.end() || found->first != event) continue;
    event->tick = tickOn(after, keptTime(before, after, from, found->second, event->tick));
  }
  // Only tracks present both before and after are adjusted.
  for (size_t t = 0; t < song.tracks.size() && t < ends.size(); ++t) {
    uint32_t& end = song.tracks[t].endTick;
    end = tickOn(after, keptTime(before, after, from, ends[t], end));
  }
  sortEvents(song);
  retimeSong(song);
  afterEdit(doc);
  return true;
}

EditResult deleteTempo(Document& doc, Event* tempo, TempoKeep keep) {
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  // The map is taken before the tempo goes, for ClockTime.
  const TimeMap before = currentTimeMap(doc.song);
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  deleteEditedEvent(doc, tempo);
  if (keep == TempoKeep::ClockTime) keepClockTime(doc.song, before);
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
