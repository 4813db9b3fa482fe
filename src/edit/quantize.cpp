/*
 * Moves note starts, and when asked their ends or lengths and the controller events, toward the
 * nearest point of a grid that restarts at each bar and at each time signature in mid-bar.
 * nearestOnMap finds the frame that holds a tick from the time map's meter points, turns the grid
 * into an exact fractional step, and compares the grid points around the tick, with every odd
 * point pushed later by the swing. quantize builds the time map once, before any event moves, so
 * every snap reads the meters as they were. It then gathers the new ticks as NoteMoves keyed by
 * index into the event index and hands them to applyNoteMoves inside one edit bracket. The grid
 * text helpers and quantizeGrids share one list of note values, and quantizeRefusal accepts only a
 * grid that equals an entry of that list.
 */
#include "edit/quantize.h"

#include <algorithm>
#include <cstdlib>

#include "document/editBracket.h"
#include "edit/noteMoves.h"
#include "model/timing.h"
#include "tracks/noteSpans.h"

namespace duzidu {

namespace {

// Parsing, the grid list and so the refusal check all draw on this one list.
constexpr uint32_t noteValues[] = {1, 2, 4, 8, 16, 32, 64};

// A grid step as an exact fraction of ticks: triplets and dotted values, and whole notes at odd
// divisions, need not be whole ticks.
struct Step {
  // The step is ticks / per ticks long; a 1/8 triplet at 480 ticks per quarter is 3840 / 24 = 160
  // ticks.
  uint64_t ticks;
  uint64_t per;
};

// The bar (or the part of it after a time signature in its middle) that holds a tick.
struct BarFrame {
  // Never earlier than the time signature in force, so a signature in mid-bar starts a frame of
  // its own.
  uint64_t start;
  uint64_t end;  // the next bar's start, or the next time signature
  uint32_t beatTicks;
};

BarFrame barFrameAt(const TimeMap& map, uint32_t tick) {
  // Searching from the second meter point makes after - 1 the last point at or before the tick and
  // never one before the first, so the map needs at least one meter point.
  auto after = std::upper_bound(map.meters.begin() + 1, map.meters.end(), tick,
                                [](uint32_t t, const MeterPoint& point) { return t < point.tick; });
  const MeterPoint& meter = *(after - 1);
  // The position within the bar, counted as the timing counts it (timing.cpp, positionFrom).
  uint64_t ticks = uint64_t{meter.position.tick} + (tick - meter.tick);
  // With a signature at tick 0 and beat 0, beats of 480 ticks and 4 beats a bar, tick 2000 gives 4
  // beats and 80 ticks, so it is 80 ticks into its bar, the bar starts at 1920 and ends at 3840.
  uint64_t beats = meter.position.beat + ticks / meter.beatTicks;
  uint64_t intoBar = beats % meter.barBeats * meter.beatTicks + ticks % meter.beatTicks;
  // The min keeps the subtraction from going below zero.
  uint64_t barStart = tick - std::min<uint64_t>(intoBar, tick);
  BarFrame frame{std::max<uint64_t>(barStart, meter.tick),
                 barStart + uint64_t{meter.barBeats} * meter.beatTicks, meter.beatTicks};
  if (after != map.meters.end()) frame.end = std::min<uint64_t>(frame.end, after->tick);
  return frame;
}

Step gridStep(const Song& song, const QuantizeGrid& grid, const BarFrame& frame) {
  switch (grid.unit) {
    // A bar step spans the whole frame, so the only points are the frame's start and its end.
    case GridUnit::Bar: return {frame.end - frame.start, 1};
    case GridUnit::Beat: return {frame.beatTicks, 1};
    case GridUnit::Note: break;
  }
  // A whole note is four quarters; triplets take two thirds of the value and dotted values one and
  // a half times it.
  uint64_t whole = uint64_t{ticksPerQuarter(song)} * 4;
  switch (grid.feel) {
    case GridFeel::Triplet: return {whole * 2, uint64_t{grid.noteValue} * 3};
    case GridFeel::Dotted: return {whole * 3, uint64_t{grid.noteValue} * 2};
    case GridFeel::Straight: break;
  }
  return {whole, grid.noteValue};
}

// a / b rounded to the nearest whole number, half up.
uint64_t roundedQuotient(uint64_t a, uint64_t b) { return (2 * a + b) / (2 * b); }

// The k-th grid point of a frame; every second one lies `swing` percent of a step later.
uint64_t gridPoint(const BarFrame& frame, const Step& step, int32_t swing, uint64_t k) {
  // Swing is counted in hundredths of a step. At 480 ticks per quarter, a 1/8 step is 1920 / 8 =
  // 240 ticks; with swing 50, k = 1 gives 150 hundredths, and 150 * 1920 / 800 = 360 ticks after
  // the start instead of 240.
  uint64_t hundredths = k * 100 + (k % 2 ? uint64_t(swing) : 0);
  return frame.start + roundedQuotient(hundredths * step.ticks, step.per * 100);
}

TimeMap timeMapOf(const Song& song) {
  // The cached map is used only when it is flagged valid and was built for the song's current
  // division; otherwise a map is built from every event.
  if (song.timeMap.valid && song.timeMap.division == song.division) return song.timeMap;
  TimeMapBuilder builder(song);
  for (const Event* event = song.firstEvent; event; event = event->next()) builder.add(*event);
  return builder.finish();
}

uint32_t nearestOnMap(const Song& song, const TimeMap& map, const QuantizeGrid& grid,
                      int32_t swing, uint32_t tick) {
  const BarFrame frame = barFrameAt(map, tick);
  const Step step = gridStep(song, grid, frame);
  // Starting at the frame's end lets a tick late in the frame snap forward to the next bar when no
  // nearer point lies inside the frame.
  uint64_t best = frame.end;  // the next bar's start is a grid point of every grid
  auto consider = [&](uint64_t point) {
    uint64_t distance = point > tick ? point - tick : tick - point;
    uint64_t bestDistance = best > tick ? best - tick : tick - best;
    // A tie goes to the earlier point. Every candidate lies below frame.end, so a tie with the end
    // picks the candidate.
    if (distance < bestDistance || (distance == bestDistance && point < best)) best = point;
  };
  // This also keeps the division on the next line from dividing by zero.
  if (step.ticks == 0) return tick;  // a frame of no length: a time signature at the bar's end
  // k is the last unswung point at or before the tick. Trying k-1 to k+1 catches a swung neighbour
  // on either side. For tick 2000 in a frame from 1920 with a 480-tick grid, k = 0; the points
  // 1920 and 2400 lie 80 and 400 away, so 1920 wins.
  uint64_t k = (tick - frame.start) * step.per / step.ticks;
  for (uint64_t j = k > 0 ? k - 1 : 0; j <= k + 1; ++j) {
    uint64_t point = gridPoint(frame, step, swing, j);
    // Points at or past the frame's end are left to the starting best, which is the end itself.
    if (point < frame.end) consider(point);
  }
  return clampTickToSong(best);
}

// `from` moved `strength` percent of the way to `to`, rounded half away from `from`.
int64_t toward(int64_t from, int64_t to, int32_t strength) {
  // From 100 toward 103 at strength 50: move is 150, steps is (300 + 100) / 200 = 2, and the
  // result is 102. At strength 0 the value stays at from.
  int64_t move = (to - from) * strength;
  int64_t steps = (std::llabs(move) * 2 + 100) / 200;
  return from + (move < 0 ? -steps : steps);
}

// A channel message other than a note: what the controllers box moves.
bool isControllerLike(const Event& e) {
  // Statuses 0xA0 to 0xEF are poly pressure, control change, program change, channel pressure and
  // pitch bend on any channel; notes and system messages are left out.
  return e.status >= 0xA0 && e.status < 0xF0;
}

}  // namespace

bool parseQuantizeGrid(std::string_view text, QuantizeGrid* grid) {
  // Bar and beat carry noteValue 4 and Straight so they compare equal to the entries of
  // quantizeGrids, which quantizeRefusal requires.
  if (text == "bar" || text == "beat") {
    *grid = {text == "bar" ? GridUnit::Bar : GridUnit::Beat, 4, GridFeel::Straight};
    return true;
  }
  if (text.substr(0, 2) != "1/") return false;
  text.remove_prefix(2);
  GridFeel feel = GridFeel::Straight;
  if (!text.empty() && (text.back() == 't' || text.back() == '.')) {
    feel = text.back() == 't' ? GridFeel::Triplet : GridFeel::Dotted;
    text.remove_suffix(1);
  }
  for (uint32_t value : noteValues) {
    // Only the exact decimal text of a listed value matches, so "1/08" or "1/3" returns false and
    // leaves the grid untouched.
    if (text == std::to_string(value)) {
      *grid = {GridUnit::Note, value, feel};
      return true;
    }
  }
  return false;
}

std::string quantizeGridText(const QuantizeGrid& grid) {
  switch (grid.unit) {
    case GridUnit::Bar: return "bar";
    case GridUnit::Beat: return "beat";
    case GridUnit::Note: break;
  }
  std::string text = "1/" + std::to_string(grid.noteValue);
  if (grid.feel == GridFeel::Triplet) text += 't';
  if (grid.feel == GridFeel::Dotted) text += '.';
  return text;
}

const std::vector<QuantizeGrid>& quantizeGrids() {
  // Built once, on the first call: 2 + 7 * 3 = 23 entries.
  static const std::vector<QuantizeGrid> grids = [] {
    std::vector<QuantizeGrid> all = {{GridUnit::Bar, 4, GridFeel::Straight},
                                     {GridUnit::Beat, 4, GridFeel::Straight}};
    for (uint32_t value : noteValues)
      for (GridFeel feel : {GridFeel::Straight, GridFeel::Triplet, GridFeel::Dotted})
        all.push_back({GridUnit::Note, value, feel});
    return all;
  }();
  return grids;
}

std::string quantizeRefusal(const QuantizeSettings& settings) {
  // The grid must equal a listed entry field for field, so a Bar grid with another noteValue is
  // refused. The checks run in order and only the first failing reason comes back.
  if (std::find(quantizeGrids().begin(), quantizeGrids().end(), settings.grid) ==
      quantizeGrids().end())
    return "the grid is a bar, a beat or a note value from 1/1 to 1/64";
  if (settings.strength < 0 || settings.strength > 100)
    return "the strength is a percentage from 0 to 100";
  if (settings.swing < 0 || settings.swing > 75) return "the swing is a percentage from 0 to 75";
  return {};
}

uint32_t nearestGridTick(const Song& song, const QuantizeGrid& grid, int32_t swing,
                         uint32_t tick) {
  // Builds a time map on each call unless the song's cached one can be used.
  return nearestOnMap(song, timeMapOf(song), grid, swing, tick);
}

EditResult quantize(Document& doc, const Range& range, const QuantizeSettings& settings) {
  // The settings are checked before the song is acquired, so this refusal has nothing to release.
  if (std::string why = quantizeRefusal(settings); !why.empty())
    return EditResult::refused(std::move(why));
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  Song& song = doc.song;
  // pairNotes' indices and the controller pass both read through eventIndex, so the index is
  // rebuilt when its size no longer matches the event count.
  if (song.eventIndex.size() != song.eventCount) rebuildIndex(song);
  const TimeMap map = timeMapOf(song);
  auto snap = [&](uint32_t tick) {
    return toward(tick, nearestOnMap(song, map, settings.grid, settings.swing, tick),
                  settings.strength);
  };

  NoteMoves moves;
  for (const NoteSpan& note : pairNotes(song)) {
    const Event& on = *song.eventIndex[note.on];
    // Only the Note On is tested against the range; its end event moves with it even when the end
    // lies outside.
    if (!range.holds(on)) continue;
    int64_t start = snap(note.start);
    if (note.off == noteWithoutEnd) {
      moves.push_back({note.on, start});
      continue;
    }
    // FollowStart: the end moves by the same amount as the start.
    int64_t end = int64_t{note.end} + (start - note.start);
    if (settings.ends == NoteEnds::ToGrid) {
      end = std::max(snap(note.end), start + 1);
    } else if (settings.ends == NoteEnds::GridLength) {
      // The step comes from the frame at the note's old start.
      const Step step = gridStep(song, settings.grid, barFrameAt(map, note.start));
      uint64_t length = note.end - note.start;
      // Length 500 on a 1/8 grid at 480 ticks per quarter (240-tick steps): steps = (2 * 4000 +
      // 1920) / 3840 = 2, so the target is 480. At strength 100 the length becomes 480; at
      // strength 50 toward(500, 480, 50) gives 490.
      uint64_t steps = std::max<uint64_t>(1, roundedQuotient(length * step.per, step.ticks));
      int64_t target = int64_t(roundedQuotient(steps * step.ticks, step.per));
      end = start + std::max<int64_t>(1, toward(int64_t(length), target, settings.strength));
    }
    moves.push_back({note.on, start});
    moves.push_back({note.off, end});
  }
  if (settings.controllers) {
    for (uint32_t i = 0; i < song.eventCount; ++i) {
      const Event& e = *song.eventIndex[i];
      if (isControllerLike(e) && range.holds(e)) moves.push_back({i, snap(e.tick)});
    }
  }
  // No bracket is open yet, so only the song lock has to be given back.
  if (moves.empty()) {
    releaseSong(doc);
    return EditResult::nothingToDo("the range holds no notes");
  }
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  applyNoteMoves(song, moves);
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
