#include "model/eventsInPlace.h"

#include <algorithm>

#include "model/timing.h"

namespace duzidu {

namespace {

int64_t keyOf(const Event* e) { return eventSortKey(e->tick, e->track); }

// The first position whose event sorts at or after the key (lower) or after it (upper).
uint32_t firstAt(const Song& song, int64_t key) {
  auto found = std::partition_point(song.eventIndex.begin(), song.eventIndex.end(),
                                    [key](const Event* e) { return keyOf(e) < key; });
  return static_cast<uint32_t>(found - song.eventIndex.begin());
}
uint32_t firstAfter(const Song& song, int64_t key) {
  auto found = std::partition_point(song.eventIndex.begin(), song.eventIndex.end(),
                                    [key](const Event* e) { return keyOf(e) <= key; });
  return static_cast<uint32_t>(found - song.eventIndex.begin());
}

// The full passes, for a song whose index or times cannot be trusted.
IndexChange settleWhole(Song& song) {
  sortEvents(song);
  retimeSong(song);
  rebuildIndex(song);
  return {};
}

// Links the event before `anchor`, at the tail when it is null.
void linkBefore(Song& song, Event* anchor, Event* event) {
  linkEventAfter(song, anchor ? anchor->prev() : song.lastEvent, event);
}

}  // namespace

bool indexAndTimesCurrent(const Song& song) {
  return song.eventCount > 0 && song.eventIndex.size() == song.eventCount &&
         song.timeMap.valid && song.timeMap.division == song.division;
}

void reindexStretch(Song& song, uint32_t from, uint32_t thru) {
  song.eventIndex.resize(song.eventCount);
  thru = std::min(thru, song.eventCount);
  if (from >= thru) return;
  Event* e = from == 0 ? song.firstEvent : song.eventIndex[from - 1]->next();
  for (uint32_t i = from; i < thru; ++i, e = e->next()) {
    e->index = i;
    song.eventIndex.set(i, e);
  }
}

IndexChange moveEventsInPlace(Song& song, std::vector<TickMove> moves) {
  bool whole = !indexAndTimesCurrent(song);
  for (const TickMove& m : moves) whole = whole || m.event->isTimingMeta();
  if (!whole) {
    std::vector<const Event*> named;
    named.reserve(moves.size());
    for (const TickMove& m : moves) named.push_back(m.event);
    std::sort(named.begin(), named.end());
    // An event named twice takes the last tick given for it, as in the full passes.
    whole = std::adjacent_find(named.begin(), named.end()) != named.end();
  }
  if (whole) {
    for (const TickMove& m : moves) m.event->tick = m.tick;
    return settleWhole(song);
  }
  // An event whose tick stays keeps its place.
  std::erase_if(moves, [](const TickMove& m) { return m.event->tick == m.tick; });
  IndexChange change;
  change.inPlace = true;
  if (moves.empty()) return change;

  // Where each event goes, as positions of the index as it is: before the first event that
  // stays at or after `to`. The stable sort orders by key, then by the old position, so among
  // the events of its new key an event goes first when it came from before them, last when from
  // after.
  struct Place {
    Event* event;
    uint32_t tick;
    int64_t key;
    uint32_t from;
    uint32_t to;
  };
  std::vector<Place> places;
  places.reserve(moves.size());
  for (const TickMove& m : moves) {
    const int64_t key = eventSortKey(m.tick, m.event->track);
    const uint32_t from = m.event->index;
    const uint32_t to = key < keyOf(m.event) ? firstAfter(song, key) : firstAt(song, key);
    places.push_back({m.event, m.tick, key, from, to});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.key != b.key ? a.key < b.key : a.from < b.from;
  });
  std::vector<uint32_t> leaving;
  leaving.reserve(places.size());
  for (const Place& p : places) leaving.push_back(p.from);
  std::sort(leaving.begin(), leaving.end());

  for (const Place& p : places) unlinkEvent(song, p.event);
  const uint32_t count = static_cast<uint32_t>(song.eventIndex.size());
  for (const Place& p : places) {
    // The first event at or after `to` that stays.
    uint32_t at = p.to;
    auto skip = std::lower_bound(leaving.begin(), leaving.end(), at);
    while (skip != leaving.end() && *skip == at) {
      ++at;
      ++skip;
    }
    linkBefore(song, at < count ? song.eventIndex[at] : nullptr, p.event);
    p.event->tick = p.tick;
    // A note's move leaves the time map as it was: only the events moved need their times.
    p.event->timeMs = tickToMs(song, p.tick);
  }

  // Every position outside the stretches between an event's old and new place keeps its event:
  // only those stretches are written again, in order, each from the one before it.
  std::vector<std::pair<uint32_t, uint32_t>> stretches;
  stretches.reserve(places.size());
  for (const Place& p : places)
    stretches.push_back({std::min(p.from, p.to), std::max(p.from + 1, p.to)});
  std::sort(stretches.begin(), stretches.end());
  uint32_t from = stretches.front().first;
  uint32_t thru = stretches.front().second;
  auto rewrite = [&](uint32_t a, uint32_t b) {
    Event* e = a == 0 ? song.firstEvent : song.eventIndex[a - 1]->next();
    for (uint32_t i = a; i < b; ++i, e = e->next()) {
      if (e->index != i) change.moved.push_back({e->index, i});
      e->index = i;
      song.eventIndex.set(i, e);
    }
  };
  for (const auto& [a, b] : stretches) {
    if (a > thru) {
      rewrite(from, thru);
      from = a;
    }
    thru = std::max(thru, b);
  }
  rewrite(from, thru);
  return change;
}

IndexChange insertEventsInPlace(Song& song, const std::vector<Event*>& events) {
  bool whole = !indexAndTimesCurrent(song);
  for (const Event* e : events) whole = whole || e->isTimingMeta();
  if (whole) {
    for (Event* e : events) appendEvent(song, e);
    return settleWhole(song);
  }
  // Appended and sorted, a new event follows every event of its key, the new ones in the order
  // given.
  struct Place {
    Event* event;
    int64_t key;
    size_t order;
    uint32_t to;
  };
  if (events.empty()) return {true, {}};
  std::vector<Place> places;
  places.reserve(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    const int64_t key = keyOf(events[i]);
    places.push_back({events[i], key, i, firstAfter(song, key)});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  const uint32_t count = static_cast<uint32_t>(song.eventIndex.size());
  for (const Place& p : places) {
    linkBefore(song, p.to < count ? song.eventIndex[p.to] : nullptr, p.event);
    p.event->timeMs = tickToMs(song, p.event->tick);
  }
  // Every event after the first new one moves on.
  reindexStretch(song, places.front().to, song.eventCount);
  return {true, {}};
}

IndexChange removeEventsInPlace(Song& song, const std::vector<Event*>& events) {
  bool whole = !indexAndTimesCurrent(song);
  uint32_t first = song.eventCount;
  for (const Event* e : events) {
    whole = whole || e->isTimingMeta();
    first = std::min(first, e->index);
  }
  for (Event* e : events) removeEvent(song, e);
  if (whole || song.eventCount == 0) {
    retimeSong(song);
    rebuildIndex(song);
    return {};
  }
  reindexStretch(song, first, song.eventCount);
  return {true, {}};
}

}  // namespace duzidu
