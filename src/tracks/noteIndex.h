// The song's notes by pitch and time, so that a view finds the notes of a time window without
// walking the song: each pitch's notes in the order of their starts, and per block of them the
// latest end, so the notes that still sound at a tick are found by a search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/eventsInPlace.h"
#include "tracks/noteSpans.h"

namespace duzidu {

inline constexpr int pitchCount = 128;

// What a view draws in one pitch row: a note, or at a dense zoom the notes that start in one
// pixel column drawn as one bar, [start, end) their ticks and `note` the first of them.
struct NoteBar {
  uint32_t start;
  uint32_t end;
  const NoteSpan* note;
  NoteLook look;   // the first note's
  uint32_t count;  // the notes the bar stands for
};

// Where a note lies in the index: its pitch row and its place in it.
struct NoteRef {
  int pitch = -1;
  uint32_t position = 0;
  bool valid() const { return pitch >= 0; }
};

class NoteIndex {
 public:
  // The notes of the tracks the filter passes (all when it is empty).
  void build(const Song& song, const TrackFilter& tracks = {});
  void clear();
  // Follows a move of notes of the index (as they were before it) by `ticks` and `semitones`
  // that the song took in place (`change`) and the move's refusal let through: only the moved
  // notes change their places, and the notes whose events changed places their positions.
  // false, the index unchanged, where that would not give what a build gives: an end that
  // closes no note within a moved note's new span (the note would end there), a change of the
  // song's end while notes without an end reach it, a change not made in place. Then build again.
  bool followMove(const Song& song, std::span<const NoteSpan> moved, int64_t ticks,
                  int semitones, const IndexChange& change);
  // Follows a resize of notes of the index by `ticks` that the song took in place and the
  // resize's refusal let through, as followMove does. false also for a note without an end
  // (it gets a new Note Off).
  bool followResize(const Song& song, std::span<const NoteSpan> resized, int64_t ticks,
                    const IndexChange& change);
  // Follows the removal of notes of the index (both their events), taken in place: the rest
  // keep their pairs, and their positions move down past the events removed. false where a
  // build is needed: the song's end moved while notes without an end reach it, a note not found.
  bool followDelete(const Song& song, std::span<const NoteSpan> removed,
                    const IndexChange& change);
  // Follows a new velocity of the notes' Note Ons. false when a note is not found.
  bool followVelocity(const Song& song, std::span<const NoteSpan> notes, uint8_t velocity);
  // Follows an Undo or Redo that put back a run of the song (`run`; the song indexed), the index
  // having been built with `tracks`: the run's notes leave, those it holds now come in, and the
  // notes sounding into it, out of it or across it are paired again, and the later notes of a key
  // as far on as the run changed what sounds on it (a removed or added end pairs the key's later
  // ends otherwise). false, the index unchanged, where it must be built again: no valid run, or
  // notes without an end while the song's end moved.
  bool followRestore(const Song& song, const ReplacedRun& run, const TrackFilter& tracks = {});

  // Everything a paint, a search and a follow read: an index followed through changes equals
  // one built on the changed song.
  bool operator==(const NoteIndex&) const = default;

  size_t size() const { return notes_.size(); }
  std::span<const NoteSpan> row(int pitch) const {
    return {notes_.data() + begin_[pitch], notes_.data() + begin_[pitch + 1]};
  }
  const NoteSpan& at(NoteRef ref) const { return notes_[begin_[ref.pitch] + ref.position]; }

  // The first note of the pitch that may still sound at the tick: every note before it ends at
  // or before the tick.
  uint32_t firstReaching(int pitch, uint32_t tick) const;
  // The first note of the pitch that starts at or after the tick.
  uint32_t firstStarting(int pitch, uint32_t tick) const;

  // Calls draw(const NoteBar&) for the notes of the pitch that sound in [from, to), in the order
  // of their starts. With ticksPerColumn above 1 the notes starting in one column (columns of
  // that many ticks from `from` on) make one bar reaching to the latest of their ends, so a
  // window draws at most one bar per pixel column and pitch, whatever the song holds.
  template <typename Draw>
  void forEachBar(int pitch, uint32_t from, uint32_t to, uint32_t ticksPerColumn,
                  Draw&& draw) const;

  // The note an event starts or ends; invalid when it is no part of a note in the index.
  NoteRef find(const Song& song, uint32_t eventIndex) const;
  // The heap bytes the index holds.
  size_t bytes() const;

 private:
  static constexpr uint32_t blockSize = 32;

  // The block words of the pitches [from, to), whose blocks keep their places.
  void buildBlocks(int from, int to);
  // The block words of the row's notes [first, last] again, the latest end so far carried on as
  // far as it changes: a change of a few notes costs their blocks.
  void buildBlocksOf(int pitch, uint32_t first, uint32_t last);
  void layOutBlocks();
  // An in-place change can be followed: the song's index is current and no note without an end
  // reaches a song's end that moved.
  bool followsInPlace(const Song& song, const IndexChange& change) const;
  // The notes whose events `change` moved, but for those at the positions `skipped` (sorted),
  // take their events' new positions.
  void followPlaces(const Song& song, const IndexChange& change,
                    const std::vector<uint32_t>& skipped);
  // Where the note whose Note On is at `on` lies in the row, or the row's size.
  uint32_t placeOfOn(int pitch, uint32_t on) const;
  // The first note of the row whose Note On is at or after `on`.
  uint32_t firstOnFrom(int pitch, uint32_t on) const;
  // The ends that closed no note in the order a build leaves them.
  void sortUnpaired();
  static bool unpairedBefore(const UnpairedEnd& a, const UnpairedEnd& b);

  std::vector<NoteSpan> notes_;  // grouped by pitch, each group by start
  std::vector<NoteLook> looks_;  // one per note, in the same order
  uint32_t begin_[pitchCount + 1] = {};
  // Per block of 32 notes of a group: the latest end within the block, the latest end of the
  // group up to and including it, and the start of the block's last note. A dense zoom walks
  // these instead of the notes.
  std::vector<uint32_t> blockEnd_;
  std::vector<uint32_t> reach_;
  std::vector<uint32_t> blockLastStart_;
  // And the start and look of its first note, for the zooms where a block is narrower than a
  // pixel column: there a bar is made of blocks alone.
  std::vector<uint32_t> blockFirstStart_;
  std::vector<NoteLook> blockLook_;
  uint32_t blockBegin_[pitchCount + 1] = {};
  // What decides whether a change can be followed in place: the ends that closed no note, by
  // pitch and tick (a note moved or lengthened over one of its key would end there).
  std::vector<UnpairedEnd> unpaired_;
  // Whether such an end of the note's track, channel and pitch lies in [from, thru].
  bool unpairedWithin(int track, uint8_t channel, int pitch, uint32_t from, uint32_t thru) const;
  uint32_t withoutEnd_ = 0;
  uint32_t songEnd_ = 0;
};

template <typename Draw>
void NoteIndex::forEachBar(int pitch, uint32_t from, uint32_t to, uint32_t ticksPerColumn,
                           Draw&& draw) const {
  const std::span<const NoteSpan> notes = row(pitch);
  const uint32_t n = static_cast<uint32_t>(notes.size());
  const uint32_t* blockEnd = blockEnd_.data() + blockBegin_[pitch];
  const uint32_t* blockLastStart = blockLastStart_.data() + blockBegin_[pitch];
  const NoteLook* looks = looks_.data() + begin_[pitch];
  uint32_t i = firstReaching(pitch, from);
  if (ticksPerColumn > 1) {
    // Sixty-four notes or more per column: each block is taken as a whole by the column its
    // first note starts in. Its notes' ends still reach as far as they do.
    const uint64_t columns =
        (uint64_t(to > from ? to - from : 0) + ticksPerColumn - 1) / ticksPerColumn;
    const uint32_t last = firstStarting(pitch, to);
    if (last > i && last - i >= 2 * blockSize * columns) {
      const uint32_t* firstStart = blockFirstStart_.data() + blockBegin_[pitch];
      const NoteLook* blockLook = blockLook_.data() + blockBegin_[pitch];
      NoteBar bar{};
      uint64_t barColumnEnd = 0;
      for (uint32_t b = i / blockSize; b * blockSize < last; ++b) {
        const uint32_t start = firstStart[b];
        if (blockEnd[b] <= from && start < from) continue;
        if (start >= to) break;
        const uint32_t count = std::min(n - b * blockSize, blockSize);
        if (bar.note && start < barColumnEnd) {
          if (blockEnd[b] > bar.end) bar.end = blockEnd[b];
          bar.count += count;
          continue;
        }
        if (bar.note) draw(static_cast<const NoteBar&>(bar));
        const uint64_t column = start < from ? 0 : (start - from) / ticksPerColumn;
        barColumnEnd = uint64_t(from) + (column + 1) * ticksPerColumn;
        bar = {start, std::max(blockEnd[b], start + 1), notes.data() + b * blockSize, blockLook[b],
               count};
      }
      if (bar.note) draw(static_cast<const NoteBar&>(bar));
      return;
    }
  }
  while (i < n) {
    // A whole block that has ended before the window is passed over at once.
    if (i % blockSize == 0 && blockEnd[i / blockSize] <= from && notes[i].start < from) {
      i += blockSize;
      continue;
    }
    const NoteSpan& note = notes[i];
    if (note.start >= to) break;
    if (note.end <= from && note.start < from) {
      ++i;
      continue;
    }
    NoteBar bar{note.start, note.end > note.start ? note.end : note.start + 1, &note, looks[i], 1};
    uint32_t next = i + 1;
    if (ticksPerColumn > 1) {
      const uint64_t column = note.start < from ? 0 : (note.start - from) / ticksPerColumn;
      const uint64_t columnEnd = uint64_t(from) + (column + 1) * ticksPerColumn;
      // The rest of the column's notes: whole blocks through their latest end, the notes of a
      // block the column's end cuts one by one; the notes are read in order, never searched for.
      while (next < n) {
        const uint32_t block = next / blockSize;
        if (next % blockSize == 0 && blockLastStart[block] < columnEnd) {
          if (blockEnd[block] > bar.end) bar.end = blockEnd[block];
          next = std::min(next + blockSize, n);
          continue;
        }
        if (notes[next].start >= columnEnd) break;
        if (notes[next].end > bar.end) bar.end = notes[next].end;
        ++next;
      }
      bar.count = next - i;
    }
    draw(bar);
    i = next;
  }
}

}  // namespace duzidu
