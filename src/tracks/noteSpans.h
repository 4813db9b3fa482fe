// Notes as spans: each Note On paired with the event that ends it, on the same track, channel and
// pitch. The event list shows a note as two rows far apart; the notes view and `duzidu-cli notes`
// need the pair.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "model/song.h"

namespace duzidu {

// A note's end event when it has none: it sounds to the song's end.
inline constexpr uint32_t noteWithoutEnd = 0xFFFFFFFF;

// 16 bytes, so that the notes of a song cost at most 8 bytes per event of it. Pitch, channel,
// track and velocities are read from the events themselves.
struct NoteSpan {
  uint32_t start;  // the Note On's tick
  uint32_t end;    // the end event's tick; the song's end without one
  uint32_t on;     // the Note On's index in the song's event index
  uint32_t off;    // the end event's index, or noteWithoutEnd
  bool operator==(const NoteSpan&) const = default;
};

// A Note On with a velocity: it starts a note.
inline bool isNoteStart(const Event& e) {
  return (e.status & 0xF0) == 0x90 && e.length >= 2 && e.data()[1] != 0;
}
// A Note Off, or a Note On with velocity 0: it ends the oldest sounding note of its key.
inline bool isNoteEnd(const Event& e) {
  return ((e.status & 0xF0) == 0x80 || (e.status & 0xF0) == 0x90) && e.length >= 2 &&
         ((e.status & 0xF0) == 0x80 || e.data()[1] == 0);
}
inline uint8_t notePitch(const Event& e) { return e.data()[0] & 0x7F; }
inline uint8_t noteVelocity(const Event& e) { return e.data()[1] & 0x7F; }
inline uint8_t noteChannel(const Event& e) { return e.status & 0x0F; }

// What a view needs to colour a note, kept beside it so a paint reads no event: track, channel
// and velocity in one word.
using NoteLook = uint32_t;
inline NoteLook makeNoteLook(int track, uint8_t channel, uint8_t velocity) {
  return uint32_t(uint16_t(track)) << 16 | uint32_t(channel & 0x0F) << 8 | (velocity & 0x7F);
}
inline int lookTrack(NoteLook look) { return int(int16_t(look >> 16)); }
inline uint8_t lookChannel(NoteLook look) { return uint8_t(look >> 8 & 0x0F); }
inline uint8_t lookVelocity(NoteLook look) { return uint8_t(look & 0x7F); }

// Which tracks take part: all when empty, else those whose entry is true.
using TrackFilter = std::vector<bool>;
inline bool filterPasses(const TrackFilter& tracks, const Event& e) {
  return e.track >= 0 &&
         (tracks.empty() || (size_t(e.track) < tracks.size() && tracks[size_t(e.track)]));
}

// Pairs the song's Note Ons with their ends, in the order of the Note Ons. An end closes the
// earliest sounding note of its track, channel and pitch (overlapping notes of one pitch end in
// the order they began); an end with nothing sounding is no note's. Needs a current event index.
std::vector<NoteSpan> pairNotes(const Song& song, const TrackFilter& tracks = {});

// The same pairing with the notes grouped by pitch: the Note Ons of each pitch the filter passes,
// counted first, then each pitch's notes placed in the order of their starts from
// `first[pitch]` on in `notes`, which the caller sized from the counts, and each note's look at
// the same place in `looks`. The notes are written where they belong at once: no list of all
// notes is made and then sorted. Returns the number of ends that closed no note, and when
// `unpaired` is given, lists them there in list order.
using PitchCounts = std::array<uint32_t, 128>;
PitchCounts countNoteStarts(const Song& song, const TrackFilter& tracks = {});
struct UnpairedEnd {
  uint32_t tick;
  int16_t track;
  uint8_t channel;
  uint8_t pitch;
  bool operator==(const UnpairedEnd&) const = default;
};
uint32_t pairNotesByPitch(const Song& song, const TrackFilter& tracks, PitchCounts first,
                          std::span<NoteSpan> notes, std::span<NoteLook> looks,
                          std::vector<UnpairedEnd>* unpaired = nullptr);

}  // namespace duzidu
