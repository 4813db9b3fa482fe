// The note index following an Undo or Redo that put back a run of the song: instead of pairing
// every note again, only the notes of the run and those sounding into it, out of it or across it
// are, and a key's later notes only where the run changed how many of its notes sound after it.
#include <algorithm>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "tracks/noteIndex.h"

namespace duzidu {

namespace {

// A note whose pairing the follow decides: one sounding where the run begins, one of the run's
// (fresh: it goes into the index), or one starting after the run on a key the run changed.
struct Voice {
  int pitch;
  uint32_t on;  // its Note On's position now
  uint32_t start;
  uint32_t end;
  uint32_t off;
  NoteLook look;
  bool fresh;
  bool hadEnd;  // before the follow, for the count of notes without an end
};

// One key's notes sounding as the pairing goes on after the run: `now` the voices in the order
// of their Note Ons, `before` the (end, off) that the notes sounding at the same point before the
// Undo had, oldest first. While both are as long, every later end pairs the same way in both, so
// the i-th sounding note now ends where the i-th did before.
struct Key {
  std::vector<uint32_t> now;
  size_t nowHead = 0;
  std::vector<std::pair<uint32_t, uint32_t>> before;
  size_t beforeHead = 0;
  bool open = false;

  size_t nowSize() const { return now.size() - nowHead; }
  size_t beforeSize() const { return before.size() - beforeHead; }
};

uint32_t keyOf(int track, uint8_t channel, int pitch) {
  return uint32_t(uint16_t(track)) << 11 | uint32_t(channel & 0x0F) << 7 | uint32_t(pitch);
}

}  // namespace

bool NoteIndex::followRestore(const Song& song, const ReplacedRun& run,
                              const TrackFilter& tracks) {
  const uint32_t position = run.position;
  const uint32_t oldEnd = position + run.removed;  // the run's end in the old positions
  const uint32_t newEnd = position + run.added;
  if (!run.valid || song.eventIndex.size() != song.eventCount || newEnd > song.eventCount)
    return false;
  const uint32_t songEnd = songEndTick(song);
  // Notes without an end reach the song's end: where it moved they all change. And one whose end
  // lies before the run would not be found among the notes reaching into it.
  if (withoutEnd_ != 0 && (songEnd != songEnd_ || songEnd_ < run.from)) return false;
  const int64_t shift = int64_t(run.added) - int64_t(run.removed);
  auto moved = [&](uint32_t event) {
    return event != noteWithoutEnd && event >= oldEnd ? uint32_t(int64_t(event) + shift) : event;
  };

  std::vector<Voice> voices;
  std::vector<Key> keys;
  std::unordered_map<uint32_t, uint32_t> keyPlaces;
  auto keyAt = [&](uint32_t key) -> Key& {
    auto [found, added] = keyPlaces.try_emplace(key, uint32_t(keys.size()));
    if (added) keys.emplace_back();
    return keys[found->second];
  };
  auto sound = [&](Key& key, const Voice& voice) {
    key.now.push_back(uint32_t(voices.size()));
    voices.push_back(voice);
  };

  // The run's notes before, per row [runFirst, runLast), and the notes sounding where it begins:
  // those that still sounded after it before join the key's notes `before` ahead of the run's own.
  uint32_t runFirst[pitchCount];
  uint32_t runLast[pitchCount];
  uint32_t withoutEnd = withoutEnd_;
  for (int p = 0; p < pitchCount; ++p) {
    runFirst[p] = firstOnFrom(p, position);
    runLast[p] = firstOnFrom(p, oldEnd);
    if (position == 0 || run.from == 0) continue;
    for (uint32_t i = firstReaching(p, run.from - 1); i < runFirst[p]; ++i) {
      const NoteSpan& n = notes_[begin_[p] + i];
      if (n.off != noteWithoutEnd && n.off < position) continue;
      const NoteLook look = looks_[begin_[p] + i];
      Key& key = keyAt(keyOf(lookTrack(look), lookChannel(look), p));
      sound(key, {p, n.on, n.start, n.end, n.off, look, false, n.off != noteWithoutEnd});
      if (n.off == noteWithoutEnd || n.off >= oldEnd) key.before.push_back({n.end, moved(n.off)});
    }
  }
  for (int p = 0; p < pitchCount; ++p)
    for (uint32_t i = runFirst[p]; i < runLast[p]; ++i) {
      const NoteSpan& n = notes_[begin_[p] + i];
      if (n.off == noteWithoutEnd) --withoutEnd;
      if (n.off != noteWithoutEnd && n.off < oldEnd) continue;
      const NoteLook look = looks_[begin_[p] + i];
      keyAt(keyOf(lookTrack(look), lookChannel(look), p)).before.push_back({n.end, moved(n.off)});
    }

  // The run now, paired as a build pairs it from the notes sounding at its start.
  std::vector<UnpairedEnd> lone;      // ends that close no note now, and closed one or were not
  std::vector<UnpairedEnd> closing;   // ends after the run that closed no note and now close one
  std::vector<uint32_t> fresh;        // the run's notes' voices
  for (uint32_t q = position; q < newEnd; ++q) {
    const Event& e = *song.eventIndex[q];
    const bool starts = isNoteStart(e);
    if ((!starts && !isNoteEnd(e)) || !filterPasses(tracks, e)) continue;
    const int p = notePitch(e);
    Key& key = keyAt(keyOf(e.track, noteChannel(e), p));
    if (starts) {
      fresh.push_back(uint32_t(voices.size()));
      sound(key, {p, q, e.tick, songEnd, noteWithoutEnd,
                  makeNoteLook(e.track, noteChannel(e), noteVelocity(e)), true, false});
    } else if (key.nowSize() > 0) {
      Voice& voice = voices[key.now[key.nowHead++]];
      voice.end = e.tick;
      voice.off = q;
    } else {
      lone.push_back({e.tick, e.track, noteChannel(e), uint8_t(p)});
    }
  }

  auto align = [&](Key& key) {
    for (size_t i = 0; i < key.nowSize(); ++i) {
      Voice& voice = voices[key.now[key.nowHead + i]];
      std::tie(voice.end, voice.off) = key.before[key.beforeHead + i];
    }
    key.open = false;
  };
  size_t open = 0;
  for (Key& key : keys) {
    if (key.nowSize() == key.beforeSize()) {
      align(key);
    } else {
      key.open = true;
      ++open;
    }
  }
  // On a key where the run changed how many notes sound after it, the later ends pair with other
  // notes until the two counts meet again (or the song ends).
  for (uint32_t q = newEnd; open > 0 && q < song.eventCount; ++q) {
    const Event& e = *song.eventIndex[q];
    const bool starts = isNoteStart(e);
    if ((!starts && !isNoteEnd(e)) || !filterPasses(tracks, e)) continue;
    const int p = notePitch(e);
    auto found = keyPlaces.find(keyOf(e.track, noteChannel(e), p));
    if (found == keyPlaces.end() || !keys[found->second].open) continue;
    Key& key = keys[found->second];
    if (starts) {
      const uint32_t place = placeOfOn(p, uint32_t(int64_t(q) - shift));
      if (place == row(p).size()) return false;  // not the index of the song before the run
      const NoteSpan& n = notes_[begin_[p] + place];
      sound(key, {p, q, n.start, n.end, n.off, looks_[begin_[p] + place], false,
                  n.off != noteWithoutEnd});
      key.before.push_back({n.end, moved(n.off)});
      continue;
    }
    const bool closedBefore = key.beforeSize() > 0;
    const bool closesNow = key.nowSize() > 0;
    if (closedBefore) ++key.beforeHead;
    if (closesNow) {
      Voice& voice = voices[key.now[key.nowHead++]];
      voice.end = e.tick;
      voice.off = q;
    }
    const UnpairedEnd end{e.tick, e.track, noteChannel(e), uint8_t(p)};
    if (closedBefore && !closesNow) lone.push_back(end);
    if (!closedBefore && closesNow) closing.push_back(end);
    if (key.nowSize() == key.beforeSize()) {
      align(key);
      --open;
    }
  }
  for (Key& key : keys)
    for (size_t i = key.open ? key.nowHead : key.now.size(); i < key.now.size(); ++i) {
      voices[key.now[i]].end = songEnd;
      voices[key.now[i]].off = noteWithoutEnd;
    }

  // The rows: each row's notes before the run and after it move as two pieces to their new
  // places (those moving down first from the lowest, those moving up from the highest, so none is
  // overwritten before it moved), and the run's new notes go between.
  uint32_t freshCount[pitchCount] = {};
  std::stable_sort(fresh.begin(), fresh.end(),
                   [&](uint32_t a, uint32_t b) { return voices[a].pitch < voices[b].pitch; });
  for (uint32_t v : fresh) ++freshCount[voices[v].pitch];
  uint32_t newBegin[pitchCount + 1];
  newBegin[0] = 0;
  bool counts = true;
  for (int p = 0; p < pitchCount; ++p) {
    const uint32_t size = begin_[p + 1] - begin_[p] - (runLast[p] - runFirst[p]) + freshCount[p];
    counts = counts && size == begin_[p + 1] - begin_[p];
    newBegin[p + 1] = newBegin[p] + size;
  }
  struct Piece {
    uint32_t from;
    uint32_t to;
    uint32_t size;
  };
  std::vector<Piece> pieces;
  for (int p = 0; p < pitchCount; ++p) {
    pieces.push_back({begin_[p], newBegin[p], runFirst[p]});
    pieces.push_back({begin_[p] + runLast[p], newBegin[p] + runFirst[p] + freshCount[p],
                      begin_[p + 1] - begin_[p] - runLast[p]});
  }
  const size_t total = newBegin[pitchCount];
  if (total > notes_.capacity()) {
    // A little room beyond the notes, not the doubling a growth would give: the index is most of
    // what the open window holds.
    notes_.reserve(total + total / 64);
    looks_.reserve(total + total / 64);
  }
  if (total > notes_.size()) {
    notes_.resize(total);
    looks_.resize(total);
  }
  auto place = [&](const Piece& piece) {
    if (piece.size == 0 || piece.from == piece.to) return;
    std::memmove(notes_.data() + piece.to, notes_.data() + piece.from,
                 piece.size * sizeof(NoteSpan));
    std::memmove(looks_.data() + piece.to, looks_.data() + piece.from,
                 piece.size * sizeof(NoteLook));
  };
  for (const Piece& piece : pieces)
    if (piece.to <= piece.from) place(piece);
  for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
    if (piece->to > piece->from) place(*piece);
  notes_.resize(total);
  looks_.resize(total);
  std::copy(newBegin, newBegin + pitchCount + 1, begin_);
  // Per row the notes whose ends or looks changed, [changedFirst, changedLast] of the row.
  uint32_t changedFirst[pitchCount];
  uint32_t changedLast[pitchCount];
  auto changed = [&](int p, uint32_t first, uint32_t last) {
    changedFirst[p] = std::min(changedFirst[p], first);
    changedLast[p] = std::max(changedLast[p], last);
  };
  for (int p = 0; p < pitchCount; ++p) {
    changedFirst[p] = 0xFFFFFFFF;
    changedLast[p] = 0;
    if (runLast[p] != runFirst[p] || freshCount[p] != 0)
      changed(p, runFirst[p], runFirst[p] + std::max(freshCount[p], 1u) - 1);
    // What followed the run follows it at the run's new end.
    if (shift != 0)
      for (uint32_t i = newBegin[p] + runFirst[p] + freshCount[p]; i < newBegin[p + 1]; ++i) {
        notes_[i].on = uint32_t(int64_t(notes_[i].on) + shift);
        notes_[i].off = moved(notes_[i].off);
      }
  }
  uint32_t at[pitchCount];
  for (int p = 0; p < pitchCount; ++p) at[p] = newBegin[p] + runFirst[p];
  for (uint32_t v : fresh) {
    const Voice& voice = voices[v];
    notes_[at[voice.pitch]] = {voice.start, voice.end, voice.on, voice.off};
    looks_[at[voice.pitch]++] = voice.look;
    if (voice.off == noteWithoutEnd) ++withoutEnd;
  }
  // The notes paired again take their new ends.
  for (const Voice& voice : voices) {
    if (voice.fresh) continue;
    const uint32_t i = placeOfOn(voice.pitch, voice.on);
    if (i == row(voice.pitch).size()) continue;
    NoteSpan& note = notes_[begin_[voice.pitch] + i];
    if (voice.hadEnd && voice.off == noteWithoutEnd) ++withoutEnd;
    if (!voice.hadEnd && voice.off != noteWithoutEnd) --withoutEnd;
    if (note.end == voice.end && note.off == voice.off) continue;
    note.end = voice.end;
    note.off = voice.off;
    changed(voice.pitch, i, i);
  }
  if (!counts) {
    layOutBlocks();
    buildBlocks(0, pitchCount);
  } else {
    for (int p = 0; p < pitchCount; ++p)
      if (changedFirst[p] <= changedLast[p]) buildBlocksOf(p, changedFirst[p], changedLast[p]);
  }

  // The ends that close no note: the run's go and come again, and after it those the pairing
  // there changed.
  std::erase_if(unpaired_,
                [&](const UnpairedEnd& e) { return e.tick >= run.from && e.tick < run.thru; });
  for (const UnpairedEnd& end : closing) {
    auto found = std::lower_bound(unpaired_.begin(), unpaired_.end(), end, unpairedBefore);
    if (found != unpaired_.end() && *found == end) unpaired_.erase(found);
  }
  std::sort(lone.begin(), lone.end(), unpairedBefore);
  const size_t kept = unpaired_.size();
  unpaired_.insert(unpaired_.end(), lone.begin(), lone.end());
  std::inplace_merge(unpaired_.begin(), unpaired_.begin() + ptrdiff_t(kept), unpaired_.end(),
                     unpairedBefore);
  withoutEnd_ = withoutEnd;
  songEnd_ = songEnd;
  return true;
}

}  // namespace duzidu
