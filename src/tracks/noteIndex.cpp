/*
 * Keeps the song's notes in 128 pitch rows, each ordered by start and by Note On position, with a
 * summary per block of 32 notes that lets a search skip notes that have already ended. `build`
 * pairs every note from scratch. The follow methods patch `notes_`, `looks_`, the row offsets
 * `begin_`, the block arrays and `unpaired_` after an edit the song took in place, and return
 * false so the caller builds again instead. When any row's size changes, the block layout shifts,
 * so `layOutBlocks` must run before `buildBlocks` rebuilds every row; otherwise only the touched
 * rows' blocks are remade.
 */
#include "tracks/noteIndex.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace duzidu {

namespace {

// The new index position of an event that an in-place change moved; others keep theirs.
class NewPositions {
 public:
  explicit NewPositions(std::vector<std::pair<uint32_t, uint32_t>> moved)
      : moved_(std::move(moved)) {
    // Sorted by old position, the pairs can be searched with lower_bound. An event not in the list
    // keeps its position: with moves {(5,9)}, 5 gives 9 and 6 gives 6.
    std::sort(moved_.begin(), moved_.end());
  }
  uint32_t operator()(uint32_t old) const {
    auto found = std::lower_bound(moved_.begin(), moved_.end(),
                                  std::pair<uint32_t, uint32_t>{old, 0});
    return found != moved_.end() && found->first == old ? found->second : old;
  }

 private:
  std::vector<std::pair<uint32_t, uint32_t>> moved_;
};

}  // namespace

bool NoteIndex::followsInPlace(const Song& song, const IndexChange& change) const {
  // A stale event index (its size differs from eventCount) or a change not made in place can't be
  // followed. Notes without an end end at the song's end, so while any exist that end must not
  // have moved.
  if (!change.inPlace || song.eventIndex.size() != song.eventCount) return false;
  return withoutEnd_ == 0 || songEndTick(song) == songEnd_;
}

void NoteIndex::clear() {
  notes_ = {};
  looks_ = {};
  blockEnd_ = {};
  reach_ = {};
  blockLastStart_ = {};
  blockFirstStart_ = {};
  blockLook_ = {};
  unpaired_ = {};
  // Zeroing `withoutEnd_` makes `followsInPlace` skip the song-end test until the next build.
  withoutEnd_ = songEnd_ = 0;
  std::fill(std::begin(begin_), std::end(begin_), 0u);
  std::fill(std::begin(blockBegin_), std::end(blockBegin_), 0u);
}

void NoteIndex::build(const Song& song, const TrackFilter& tracks) {
  const PitchCounts count = countNoteStarts(song, tracks);
  begin_[0] = 0;
  // A prefix sum of the per-pitch counts: counts 2, 0, 3 give offsets 0, 2, 2, 5, so row p is
  // [begin_[p], begin_[p+1]).
  for (int p = 0; p < pitchCount; ++p) begin_[p + 1] = begin_[p] + count[p];
  // The arrays keep their memory from one build to the next: a rebuild after an edit takes no
  // fresh pages.
  notes_.resize(begin_[pitchCount]);
  looks_.resize(notes_.size());
  // Each row's next free slot, which the pairing advances as it writes each row's notes.
  PitchCounts first{};
  std::copy(begin_, begin_ + pitchCount, first.begin());
  unpaired_.clear();
  pairNotesByPitch(song, tracks, first, notes_, looks_, &unpaired_);
  // `unpairedWithin` and `followRestore` search `unpaired_` with lower_bound, so the sort must
  // come before any follow.
  sortUnpaired();
  // Kept so that a follow can tell whether the song's end, and with it every endless note, has
  // moved.
  songEnd_ = songEndTick(song);
  layOutBlocks();
  buildBlocks(0, pitchCount);
  withoutEnd_ = static_cast<uint32_t>(std::count_if(
      notes_.begin(), notes_.end(), [](const NoteSpan& n) { return n.off == noteWithoutEnd; }));
}

void NoteIndex::layOutBlocks() {
  blockBegin_[0] = 0;
  for (int p = 0; p < pitchCount; ++p)
    blockBegin_[p + 1] = blockBegin_[p] + (begin_[p + 1] - begin_[p] + blockSize - 1) / blockSize;
  // All five block arrays share one layout, sized to the total block count of all rows.
  for (std::vector<uint32_t>* blocks :
       {&blockEnd_, &reach_, &blockLastStart_, &blockFirstStart_, &blockLook_})
    blocks->resize(blockBegin_[pitchCount]);
}

void NoteIndex::buildBlocks(int from, int to) {
  for (int p = from; p < to; ++p)
    if (begin_[p + 1] > begin_[p]) buildBlocksOf(p, 0, begin_[p + 1] - begin_[p] - 1);
}

void NoteIndex::buildBlocksOf(int pitch, uint32_t first, uint32_t last) {
  std::span<const NoteSpan> notes = row(pitch);
  const uint32_t base = blockBegin_[pitch];
  const uint32_t blocks = blockBegin_[pitch + 1] - base;
  const uint32_t lastBlock = last / blockSize;
  // The running reach starts from the block before the first rebuilt one, so blocks ahead of
  // `first` are neither read again nor written.
  uint32_t reach = first >= blockSize ? reach_[base + first / blockSize - 1] : 0;
  for (uint32_t b = first / blockSize; b < blocks; ++b) {
    if (b <= lastBlock) {
      uint32_t latest = 0;
      // The last block of a row may hold fewer than 32 notes.
      const uint32_t end = std::min<uint32_t>((b + 1) * blockSize, uint32_t(notes.size()));
      for (uint32_t i = b * blockSize; i < end; ++i) latest = std::max(latest, notes[i].end);
      blockEnd_[base + b] = latest;
      blockLastStart_[base + b] = notes[end - 1].start;
      blockFirstStart_[base + b] = notes[b * blockSize].start;
      blockLook_[base + b] = looks_[begin_[pitch] + b * blockSize];
    }
    reach = std::max(reach, blockEnd_[base + b]);
    // Past the blocks made again, the latest end so far is as it was once it meets its old value.
    if (b > lastBlock && reach_[base + b] == reach) break;
    reach_[base + b] = reach;
  }
}

void NoteIndex::followPlaces(const Song& song, const IndexChange& change,
                             const std::vector<uint32_t>& skipped) {
  // All found before any is changed: a position changed might be one still to be looked for.
  std::vector<std::pair<uint32_t*, uint32_t>> updates;
  for (const auto& [old, now] : change.moved) {
    if (std::binary_search(skipped.begin(), skipped.end(), old)) continue;
    const Event& e = *song.eventIndex[now];
    const bool starts = isNoteStart(e);
    if (!starts && !isNoteEnd(e)) continue;
    const int pitch = notePitch(e);
    std::span<const NoteSpan> notesOfPitch = row(pitch);
    if (starts) {
      const uint32_t place = placeOfOn(pitch, old);
      if (place < notesOfPitch.size()) updates.push_back({&notes_[begin_[pitch] + place].on, now});
      continue;
    }
    // An end's note started at or before the end's tick and had not ended before it. Searching
    // from `firstReaching` at tick - 1 keeps a note that ends exactly at the tick.
    const uint32_t upTo = firstStarting(pitch, e.tick + 1);
    for (uint32_t i = e.tick > 0 ? firstReaching(pitch, e.tick - 1) : 0; i < upTo; ++i)
      if (notesOfPitch[i].off == old) {
        updates.push_back({&notes_[begin_[pitch] + i].off, now});
        break;
      }
  }
  for (const auto& [field, now] : updates) *field = now;
}

bool NoteIndex::followResize(const Song& song, std::span<const NoteSpan> resized, int64_t ticks,
                             const IndexChange& change) {
  if (!followsInPlace(song, change)) return false;
  // Maps the resized notes' stored positions, which are from before the change, to the positions
  // the events have now.
  const NewPositions newPosition(change.moved);
  // A note keeps its place in its row: its Note On stays, and so does the order of the Note Ons.
  std::vector<std::pair<int, uint32_t>> places;
  std::vector<uint32_t> ends;
  for (const NoteSpan& note : resized) {
    if (note.off == noteWithoutEnd) return false;
    const uint32_t on = newPosition(note.on);
    // An On past the song's events means the span is not one of this song's notes.
    if (on >= song.eventCount) return false;
    const Event& e = *song.eventIndex[on];
    const int pitch = notePitch(e);
    // The row still holds the old positions, so the note is looked up by its old On while its
    // pitch comes from the event now.
    const uint32_t place = placeOfOn(pitch, note.on);
    if (place == row(pitch).size()) return false;
    // The span checked reaches to the later of the old and new ends. With end 100, ticks +20
    // checks through 120, and ticks -20 checks through 100.
    if (unpairedWithin(e.track, noteChannel(e), pitch, note.start,
                       uint32_t(std::max<int64_t>(note.end, int64_t(note.end) + ticks))))
      return false;
    places.push_back({pitch, begin_[pitch] + place});
    ends.push_back(note.off);
  }
  std::sort(ends.begin(), ends.end());
  // The same Note Off listed twice means a note given twice, which is refused.
  if (std::adjacent_find(ends.begin(), ends.end()) != ends.end()) return false;
  // The resized notes' Offs are skipped here because their positions are set from `newPosition`
  // below. Their Ons are followed here.
  followPlaces(song, change, ends);
  std::vector<int> rows;
  for (size_t i = 0; i < resized.size(); ++i) {
    NoteSpan& note = notes_[places[i].second];
    // Only the end changes. The start and the On stay, so the note keeps its place in the row.
    note.end = uint32_t(int64_t(resized[i].end) + ticks);
    note.off = newPosition(resized[i].off);
    rows.push_back(places[i].first);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // Each touched row's blocks are remade once, however many of its notes changed.
  for (int pitch : rows) buildBlocks(pitch, pitch + 1);
  songEnd_ = songEndTick(song);
  return true;
}

bool NoteIndex::unpairedBefore(const UnpairedEnd& a, const UnpairedEnd& b) {
  // The order `unpaired_` is kept in: pitch first, then tick, then track and channel.
  return std::tie(a.pitch, a.tick, a.track, a.channel) <
         std::tie(b.pitch, b.tick, b.track, b.channel);
}

void NoteIndex::sortUnpaired() {
  // They come in list order, so by tick within a pitch: sorted by pitch, then the few ends of one
  // pitch and tick by track and channel, an order a follow keeps too.
  std::stable_sort(unpaired_.begin(), unpaired_.end(),
                   [](const UnpairedEnd& a, const UnpairedEnd& b) { return a.pitch < b.pitch; });
  for (auto group = unpaired_.begin(); group != unpaired_.end();) {
    auto next = std::find_if(group, unpaired_.end(), [&](const UnpairedEnd& e) {
      return e.pitch != group->pitch || e.tick != group->tick;
    });
    // A group of one end is already in order and is not sorted.
    if (next - group > 1) std::sort(group, next, unpairedBefore);
    group = next;
  }
}

uint32_t NoteIndex::firstOnFrom(int pitch, uint32_t on) const {
  std::span<const NoteSpan> notes = row(pitch);
  // Needs the row ordered by Note On position. This gives the first note whose On is at or after
  // `on`.
  return uint32_t(std::partition_point(notes.begin(), notes.end(),
                                       [on](const NoteSpan& n) { return n.on < on; }) -
                  notes.begin());
}

uint32_t NoteIndex::placeOfOn(int pitch, uint32_t on) const {
  std::span<const NoteSpan> notes = row(pitch);
  const uint32_t place = firstOnFrom(pitch, on);
  // The row's size stands for "not found"; callers compare against it.
  return place < notes.size() && notes[place].on == on ? place : uint32_t(notes.size());
}

bool NoteIndex::unpairedWithin(int track, uint8_t channel, int pitch, uint32_t from,
                               uint32_t thru) const {
  // The comparator looks only at pitch and tick, so this lands on the first end of the pitch at or
  // after `from`. The scan then keeps `thru` inclusive.
  auto first = std::lower_bound(
      unpaired_.begin(), unpaired_.end(), std::pair<int, uint32_t>{pitch, from},
      [](const UnpairedEnd& e, std::pair<int, uint32_t> key) {
        return e.pitch != key.first ? e.pitch < key.first : e.tick < key.second;
      });
  for (; first != unpaired_.end() && first->pitch == pitch && first->tick <= thru; ++first)
    if (first->track == track && first->channel == channel) return true;
  return false;
}

bool NoteIndex::followMove(const Song& song, std::span<const NoteSpan> moved, int64_t ticks,
                           int semitones, const IndexChange& change) {
  if (!followsInPlace(song, change)) return false;
  const NewPositions newPosition(change.moved);

  // The moved notes where they lie now, found by their Note Ons: a row is in the order of its
  // notes' Note Ons.
  struct Moved {
    int from;         // pitch before
    uint32_t place;   // in notes_
    NoteSpan note;    // after the move
    NoteLook look;
  };
  std::vector<Moved> notes;
  std::vector<uint32_t> movedEvents;  // their events' old positions
  notes.reserve(moved.size());
  for (const NoteSpan& note : moved) {
    const uint32_t on = newPosition(note.on);
    if (on >= song.eventCount) return false;
    // The Note On already carries the new pitch, so the row the note sits in now is found by
    // subtracting `semitones`.
    const int from = notePitch(*song.eventIndex[on]) - semitones;
    if (from < 0 || from >= pitchCount) return false;
    // The row still holds the old On position, so the note is searched for by `note.on` and not by
    // `on`.
    const uint32_t place = placeOfOn(from, note.on);
    if (place == row(from).size()) return false;
    NoteSpan after = note;
    after.start = uint32_t(int64_t(note.start) + ticks);
    after.on = on;
    if (note.off != noteWithoutEnd) {
      after.end = uint32_t(int64_t(note.end) + ticks);
      after.off = newPosition(note.off);
      // Old positions of the moved events: both Off and On are gathered so that `followPlaces`
      // leaves them alone and the check below catches duplicates.
      movedEvents.push_back(note.off);
    }
    const Event& e = *song.eventIndex[on];
    if (unpairedWithin(e.track, noteChannel(e), from + semitones, after.start,
                       note.off == noteWithoutEnd ? 0xFFFFFFFF : after.end))
      return false;
    movedEvents.push_back(note.on);
    // The look is read before anything is written, while `begin_[from] + place` still points at
    // the note.
    notes.push_back({from, begin_[from] + place, after, looks_[begin_[from] + place]});
  }
  std::sort(movedEvents.begin(), movedEvents.end());
  if (std::adjacent_find(movedEvents.begin(), movedEvents.end()) != movedEvents.end())
    return false;

  followPlaces(song, change, movedEvents);

  // The rows from the lowest pitch touched to the highest are written again: the moved notes
  // leave their places and go in among the notes of their new rows by their Note Ons.
  int low = pitchCount, high = -1;
  for (const Moved& m : notes) {
    // The range covers both the source row and the destination row, since both change.
    low = std::min({low, m.from, m.from + semitones});
    high = std::max({high, m.from, m.from + semitones});
  }
  // Reached only when `moved` is empty. The follow then succeeds with nothing to do.
  if (high < 0) return true;
  // Sorting by destination row, then by On, lets one pass merge each row's arrivals into its
  // remaining notes in order.
  std::sort(notes.begin(), notes.end(), [semitones](const Moved& a, const Moved& b) {
    const int pa = a.from + semitones, pb = b.from + semitones;
    return pa != pb ? pa < pb : a.note.on < b.note.on;
  });
  std::vector<uint32_t> leaving;
  for (const Moved& m : notes) leaving.push_back(m.place);
  std::sort(leaving.begin(), leaving.end());
  std::vector<NoteSpan> spans;
  std::vector<NoteLook> looks;
  // Notes only change rows within [low, high], so this stretch of `notes_` keeps its total length
  // and nothing outside it moves.
  const uint32_t first = begin_[low], last = begin_[high + 1];
  spans.reserve(last - first);
  looks.reserve(last - first);
  uint32_t newBegin[pitchCount + 1];
  auto arriving = notes.begin();
  for (int p = low; p <= high; ++p) {
    newBegin[p] = first + uint32_t(spans.size());
    for (uint32_t i = begin_[p]; i < begin_[p + 1]; ++i) {
      if (std::binary_search(leaving.begin(), leaving.end(), i)) continue;
      // An arriving note goes in before the first remaining note with a later On, so each row
      // stays ordered by On.
      for (; arriving != notes.end() && arriving->from + semitones == p &&
             arriving->note.on < notes_[i].on;
           ++arriving) {
        spans.push_back(arriving->note);
        looks.push_back(arriving->look);
      }
      spans.push_back(notes_[i]);
      looks.push_back(looks_[i]);
    }
    for (; arriving != notes.end() && arriving->from + semitones == p; ++arriving) {
      spans.push_back(arriving->note);
      looks.push_back(arriving->look);
    }
  }
  std::copy(spans.begin(), spans.end(), notes_.begin() + first);
  std::copy(looks.begin(), looks.end(), looks_.begin() + first);
  bool counts = true;
  // Row `low` can't change its offset, so the check starts one above. Moving one note from pitch
  // 60 to 62 shifts the offsets of rows 61 and 62 down by one.
  for (int p = low + 1; p <= high; ++p) {
    counts = counts && newBegin[p] == begin_[p];
    begin_[p] = newBegin[p];
  }
  // A changed row size shifts every later row's blocks, so the layout and all rows are built
  // again.
  if (!counts) {
    layOutBlocks();
    buildBlocks(0, pitchCount);
  } else {
    buildBlocks(low, high + 1);
  }
  songEnd_ = songEndTick(song);
  return true;
}

uint32_t NoteIndex::firstReaching(int pitch, uint32_t tick) const {
  const uint32_t* first = reach_.data() + blockBegin_[pitch];
  const uint32_t* last = reach_.data() + blockBegin_[pitch + 1];
  // The latest end so far grows block by block: the first block reaching past the tick.
  const uint32_t* block = std::upper_bound(first, last, tick);
  return static_cast<uint32_t>(block - first) * blockSize;
}

uint32_t NoteIndex::firstStarting(int pitch, uint32_t tick) const {
  std::span<const NoteSpan> notes = row(pitch);
  // Relies on the row being ordered by start.
  auto found = std::partition_point(notes.begin(), notes.end(),
                                    [tick](const NoteSpan& n) { return n.start < tick; });
  return static_cast<uint32_t>(found - notes.begin());
}

NoteRef NoteIndex::find(const Song& song, uint32_t eventIndex) const {
  if (eventIndex >= song.eventIndex.size()) return {};
  const Event& e = *song.eventIndex[eventIndex];
  if (!isNoteStart(e) && !isNoteEnd(e)) return {};
  const int pitch = notePitch(e);
  std::span<const NoteSpan> notes = row(pitch);
  // The note lies among those starting at or before the event's tick and still sounding then.
  const uint32_t upTo = firstStarting(pitch, e.tick + 1);
  // At tick 0, tick - 1 would wrap around, so the search starts at the row's first note.
  for (uint32_t i = e.tick > 0 ? firstReaching(pitch, e.tick - 1) : 0; i < upTo; ++i)
    if (notes[i].on == eventIndex || notes[i].off == eventIndex) return {pitch, i};
  return {};
}

size_t NoteIndex::bytes() const {
  // Capacities, not sizes, because the arrays keep their memory between builds.
  return notes_.capacity() * sizeof(NoteSpan) + looks_.capacity() * sizeof(NoteLook) +
         unpaired_.capacity() * sizeof(UnpairedEnd) +
         (blockEnd_.capacity() + reach_.capacity() + blockLastStart_.capacity() +
          blockFirstStart_.capacity() + blockLook_.capacity()) *
             sizeof(uint32_t);
}

bool NoteIndex::followVelocity(const Song& song, std::span<const NoteSpan> notes,
                               uint8_t velocity) {
  std::vector<int> rows;
  for (const NoteSpan& note : notes) {
    // Only the looks change here. No event moves, so positions need no following.
    if (note.on >= song.eventIndex.size()) return false;
    const int pitch = notePitch(*song.eventIndex[note.on]);
    const uint32_t place = placeOfOn(pitch, note.on);
    if (place == row(pitch).size()) return false;
    NoteLook& look = looks_[begin_[pitch] + place];
    look = makeNoteLook(lookTrack(look), lookChannel(look), velocity);
    rows.push_back(pitch);
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  // The row's blocks are rebuilt because `blockLook_` copies the look of each block's first note.
  for (int pitch : rows) buildBlocks(pitch, pitch + 1);
  return true;
}

bool NoteIndex::followDelete(const Song& song, std::span<const NoteSpan> removed,
                             const IndexChange& change) {
  // The song-end test waits until the endless notes among those removed are counted.
  if (!change.inPlace || song.eventIndex.size() != song.eventCount) return false;
  if (removed.empty()) return true;
  std::vector<uint32_t> gone;  // the notes' places in notes_
  std::vector<uint32_t> events;  // their events' old positions
  uint32_t withoutEnd = 0;
  for (const NoteSpan& note : removed) {
    // The Note On is gone: its row is the pitch of the note kept in the look-up by place.
    bool found = false;
    for (int pitch = 0; pitch < pitchCount && !found; ++pitch) {
      const uint32_t place = placeOfOn(pitch, note.on);
      // The Off must match too, since an On position alone is searched for in every row.
      if (place == row(pitch).size() || row(pitch)[place].off != note.off) continue;
      gone.push_back(begin_[pitch] + place);
      found = true;
    }
    if (!found) return false;
    events.push_back(note.on);
    if (note.off == noteWithoutEnd)
      ++withoutEnd;
    else
      events.push_back(note.off);
  }
  // If endless notes remain after the removal, the song's end must not have moved.
  if (withoutEnd_ - withoutEnd != 0 && songEndTick(song) != songEnd_) return false;
  std::sort(gone.begin(), gone.end());
  std::sort(events.begin(), events.end());
  if (std::adjacent_find(gone.begin(), gone.end()) != gone.end()) return false;
  // Every position past a removed event moves down by the events removed before it.
  auto newPosition = [&events](uint32_t old) {
    if (old < events.front()) return old;
    if (old > events.back()) return old - uint32_t(events.size());
    // Subtracts the number of removed events below `old`. With removed {3, 7}, 2 stays 2, 5
    // becomes 4 and 9 becomes 7.
    return old - uint32_t(std::lower_bound(events.begin(), events.end(), old) - events.begin());
  };
  uint32_t to = 0;
  auto next = gone.begin();
  uint32_t newBegin[pitchCount + 1];
  for (int p = 0; p < pitchCount; ++p) {
    newBegin[p] = to;
    // The compaction writes at `to`, which never passes `i`, so no note is overwritten before it
    // is read.
    for (uint32_t i = begin_[p]; i < begin_[p + 1]; ++i) {
      if (next != gone.end() && *next == i) {
        ++next;
        continue;
      }
      NoteSpan note = notes_[i];
      note.on = newPosition(note.on);
      if (note.off != noteWithoutEnd) note.off = newPosition(note.off);
      notes_[to] = note;
      looks_[to] = looks_[i];
      ++to;
    }
  }
  newBegin[pitchCount] = to;
  std::copy(newBegin, newBegin + pitchCount + 1, begin_);
  notes_.resize(to);
  looks_.resize(to);
  withoutEnd_ -= withoutEnd;
  // Row sizes changed, so the block layout is made again from the new offsets.
  layOutBlocks();
  buildBlocks(0, pitchCount);
  return true;
}

}  // namespace duzidu
