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

}  // namespace

std::vector<NoteSpan> pairNotes(const Song& song, const TrackFilter& tracks) {
  std::vector<NoteSpan> notes;
  if (song.eventIndex.size() != song.eventCount) return notes;
  std::vector<uint32_t> nextSounding;
  // A track's keys are made when its first note comes: a song of thousands of tracks with
  // notes on few of them costs only those.
  std::vector<std::unique_ptr<Sounding[]>> keys;
  const uint32_t songEnd = songEndTick(song);
  for (uint32_t i = 0; i < song.eventCount; ++i) {
    const Event& e = *song.eventIndex[i];
    const bool starts = isNoteStart(e);
    if ((!starts && !isNoteEnd(e)) || e.track < 0) continue;
    const size_t track = static_cast<size_t>(e.track);
    if (!tracks.empty() && (track >= tracks.size() || !tracks[track])) continue;
    if (track >= keys.size()) keys.resize(track + 1);
    if (!keys[track]) {
      if (!starts) continue;
      keys[track] = std::make_unique<Sounding[]>(keysPerTrack);
    }
    Sounding& key = keys[track][size_t(noteChannel(e)) * 128 + notePitch(e)];
    if (starts) {
      const uint32_t n = static_cast<uint32_t>(notes.size());
      notes.push_back({e.tick, songEnd, i, noteWithoutEnd});
      nextSounding.push_back(none);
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
    }
  }
  return notes;
}

}  // namespace duzidu
