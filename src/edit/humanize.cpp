#include "edit/humanize.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/editBracket.h"
#include "edit/noteMoves.h"
#include "tracks/noteSpans.h"

namespace duzidu {

namespace {

// How far two notes of one key (`a` starting first) may come toward each other without one's
// end ending the other: their starts and their ends keep their order, and a note that ended
// before the next began still does.
int64_t gapBetween(const NoteSpan& a, const NoteSpan& b) {
  int64_t gap = int64_t{b.start} - a.start;
  if (a.off != noteWithoutEnd) {
    if (b.off != noteWithoutEnd) gap = std::min<int64_t>(gap, int64_t{b.end} - a.end);
    if (a.end <= b.start) gap = std::min<int64_t>(gap, int64_t{b.start} - a.end);
  }
  return std::max<int64_t>(gap, 0);
}

}  // namespace

std::string humanizeRefusal(const HumanizeSettings& settings) {
  if (settings.time < 0 || settings.time > humanizeTimeLimit)
    return "the time range is a number of ticks from 0 to " + std::to_string(humanizeTimeLimit);
  if (settings.velocity < 0 || settings.velocity > 127)
    return "the velocity range is a number from 0 to 127";
  if (settings.seed < 0) return "the seed is a number from 0 to " + std::to_string(INT32_MAX);
  if (settings.time == 0 && settings.velocity == 0)
    return "the time and velocity ranges are both 0: nothing would change";
  return {};
}

uint64_t HumanizeRandom::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int32_t HumanizeRandom::offset(int32_t limit) {
  const uint64_t count = uint64_t(limit) * 2 + 1;
  // The top 32 bits scaled to the count: no modulo bias worth a draw at these counts.
  return int32_t(((next() >> 32) * count) >> 32) - limit;
}

EditResult humanize(Document& doc, const Range& range, const HumanizeSettings& settings) {
  if (std::string why = humanizeRefusal(settings); !why.empty())
    return EditResult::refused(std::move(why));
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  Song& song = doc.song;
  if (song.eventIndex.size() != song.eventCount) rebuildIndex(song);
  const std::vector<NoteSpan> notes = pairNotes(song);
  const int64_t songEnd = songEndTick(song);

  // Each note's room toward the previous and the next note of its key: half the gap each, so
  // two neighbours that both move can never cross.
  std::vector<int64_t> earlier(notes.size(), INT64_MAX);
  std::vector<int64_t> later(notes.size(), INT64_MAX);
  std::map<uint32_t, size_t> lastOfKey;  // track, channel and pitch -> the latest note so far
  for (size_t n = 0; n < notes.size(); ++n) {
    const Event& on = *song.eventIndex[notes[n].on];
    uint32_t key = uint32_t(uint16_t(on.track)) << 11 | uint32_t(noteChannel(on)) << 7 |
                   notePitch(on);
    auto [found, first] = lastOfKey.try_emplace(key, n);
    if (first) continue;
    const int64_t gap = gapBetween(notes[found->second], notes[n]);
    later[found->second] = gap / 2;
    earlier[n] = gap - gap / 2;
    found->second = n;
  }

  HumanizeRandom random(uint64_t(settings.seed));
  NoteMoves moves;
  std::vector<std::pair<uint32_t, int>> velocities;
  for (size_t n = 0; n < notes.size(); ++n) {
    const NoteSpan& note = notes[n];
    const Event& on = *song.eventIndex[note.on];
    if (!range.holds(on)) continue;
    int64_t shift = random.offset(settings.time);
    int velocity = std::clamp(noteVelocity(on) + random.offset(settings.velocity), 1, 127);
    const int64_t lastTick = note.off == noteWithoutEnd ? note.start : note.end;
    shift = std::clamp<int64_t>(shift, std::max<int64_t>(-int64_t{note.start}, -earlier[n]),
                                std::min<int64_t>(songEnd - lastTick, later[n]));
    velocities.push_back({note.on, velocity});
    if (shift == 0) continue;
    moves.push_back({note.on, note.start + shift});
    if (note.off != noteWithoutEnd) moves.push_back({note.off, note.end + shift});
  }
  if (velocities.empty()) {
    releaseSong(doc);
    return EditResult::nothingToDo("the range holds no notes");
  }
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  for (auto [event, velocity] : velocities)
    song.eventIndex[event]->data()[1] = uint8_t(velocity);
  applyNoteMoves(song, moves);
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
