#include "tracks/noteSpans.h"

#include <memory>

namespace duzidu {

namespace {

constexpr uint32_t none = 0xFFFFFFFF;
constexpr size_t keysPerTrack = 16 * 128;  // channel and pitch

// The notes sounding on each key, oldest first, as a list threaded through the notes.
struct Sounding {
  uint32_t head = none;
  uint32_t tail = none;
};

// Pairs the notes, each written to the slot `place` gives for its Note On (and its look there
// when `looks` is not empty).
// The ends that closed no note.
template <typename Place>
uint32_t pair(const Song& song, const TrackFilter& tracks, std::span<NoteSpan> notes,
              std::span<NoteLook> looks, Place&& place, std::vector<UnpairedEnd>* ends) {
  uint32_t unpaired = 0;
  auto lone = [&](const Event& e) {
    ++unpaired;
    if (ends) ends->push_back({e.tick, e.track, noteChannel(e), notePitch(e)});
  };
  std::vector<uint32_t> nextSounding(notes.size(), none);
  // A track's keys are made when its first note comes: a song of thousands of tracks with
  // notes on few of them costs only those.
  std::vector<std::unique_ptr<Sounding[]>> keys;
  const uint32_t songEnd = songEndTick(song);
  for (uint32_t i = 0; i < song.eventCount; ++i) {
    const Event& e = *song.eventIndex[i];
    const bool starts = isNoteStart(e);
    if ((!starts && !isNoteEnd(e)) || !filterPasses(tracks, e)) continue;
    const size_t track = static_cast<size_t>(e.track);
    if (track >= keys.size()) keys.resize(track + 1);
    if (!keys[track]) {
      if (!starts) {
        lone(e);
        continue;
      }
      keys[track] = std::make_unique<Sounding[]>(keysPerTrack);
    }
    Sounding& key = keys[track][size_t(noteChannel(e)) * 128 + notePitch(e)];
    if (starts) {
      const uint32_t n = place(notePitch(e));
      notes[n] = {e.tick, songEnd, i, noteWithoutEnd};
      if (!looks.empty()) looks[n] = makeNoteLook(e.track, noteChannel(e), noteVelocity(e));
      if (key.tail == none)
        key.head = n;
      else
        nextSounding[key.tail] = n;
      key.tail = n;
    } else if (key.head != none) {
      NoteSpan& note = notes[key.head];
      note.end = e.tick;
      note.off = i;
      key.head = nextSounding[key.head];
      if (key.head == none) key.tail = none;
    } else {
      lone(e);
    }
  }
  return unpaired;
}

}  // namespace

PitchCounts countNoteStarts(const Song& song, const TrackFilter& tracks) {
  PitchCounts counts{};
  if (song.eventIndex.size() != song.eventCount) return counts;
  for (uint32_t i = 0; i < song.eventCount; ++i) {
    const Event& e = *song.eventIndex[i];
    if (isNoteStart(e) && filterPasses(tracks, e)) ++counts[notePitch(e)];
  }
  return counts;
}

uint32_t pairNotesByPitch(const Song& song, const TrackFilter& tracks, PitchCounts first,
                          std::span<NoteSpan> notes, std::span<NoteLook> looks,
                          std::vector<UnpairedEnd>* unpaired) {
  if (song.eventIndex.size() != song.eventCount) return 0;
  return pair(
      song, tracks, notes, looks, [&first](uint8_t pitch) { return first[pitch]++; }, unpaired);
}

std::vector<NoteSpan> pairNotes(const Song& song, const TrackFilter& tracks) {
  std::vector<NoteSpan> notes;
  if (song.eventIndex.size() != song.eventCount) return notes;
  uint32_t total = 0;
  for (uint32_t count : countNoteStarts(song, tracks)) total += count;
  notes.resize(total);
  uint32_t next = 0;
  pair(song, tracks, notes, {}, [&next](uint8_t) { return next++; }, nullptr);
  return notes;
}

}  // namespace duzidu
