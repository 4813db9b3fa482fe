#include "tracks/noteIndex.h"

#include <algorithm>

namespace duzidu {

void NoteIndex::clear() {
  notes_ = {};
  looks_ = {};
  blockEnd_ = {};
  reach_ = {};
  blockLastStart_ = {};
  blockFirstStart_ = {};
  blockLook_ = {};
  std::fill(std::begin(begin_), std::end(begin_), 0u);
  std::fill(std::begin(blockBegin_), std::end(blockBegin_), 0u);
}

void NoteIndex::build(const Song& song, const TrackFilter& tracks) {
  const PitchCounts count = countNoteStarts(song, tracks);
  begin_[0] = 0;
  for (int p = 0; p < pitchCount; ++p) begin_[p + 1] = begin_[p] + count[p];
  // The arrays keep their memory from one build to the next: a rebuild after an edit takes no
  // fresh pages.
  notes_.resize(begin_[pitchCount]);
  looks_.resize(notes_.size());
  PitchCounts first{};
  std::copy(begin_, begin_ + pitchCount, first.begin());
  pairNotesByPitch(song, tracks, first, notes_, looks_);

  blockBegin_[0] = 0;
  for (int p = 0; p < pitchCount; ++p)
    blockBegin_[p + 1] = blockBegin_[p] + (count[p] + blockSize - 1) / blockSize;
  for (std::vector<uint32_t>* blocks :
       {&blockEnd_, &reach_, &blockLastStart_, &blockFirstStart_, &blockLook_})
    blocks->resize(blockBegin_[pitchCount]);
  for (int p = 0; p < pitchCount; ++p) {
    std::span<const NoteSpan> notes = row(p);
    uint32_t reach = 0;
    for (uint32_t b = 0; b * blockSize < notes.size(); ++b) {
      uint32_t latest = 0;
      const uint32_t last = std::min<uint32_t>((b + 1) * blockSize, uint32_t(notes.size()));
      for (uint32_t i = b * blockSize; i < last; ++i) latest = std::max(latest, notes[i].end);
      reach = std::max(reach, latest);
      blockEnd_[blockBegin_[p] + b] = latest;
      blockLastStart_[blockBegin_[p] + b] = notes[last - 1].start;
      blockFirstStart_[blockBegin_[p] + b] = notes[b * blockSize].start;
      blockLook_[blockBegin_[p] + b] = looks_[begin_[p] + b * blockSize];
      reach_[blockBegin_[p] + b] = reach;
    }
  }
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
  for (uint32_t i = e.tick > 0 ? firstReaching(pitch, e.tick - 1) : 0; i < upTo; ++i)
    if (notes[i].on == eventIndex || notes[i].off == eventIndex) return {pitch, i};
  return {};
}

size_t NoteIndex::bytes() const {
  return notes_.capacity() * sizeof(NoteSpan) + looks_.capacity() * sizeof(NoteLook) +
         (blockEnd_.capacity() + reach_.capacity() + blockLastStart_.capacity() +
          blockFirstStart_.capacity() + blockLook_.capacity()) *
             sizeof(uint32_t);
}

}  // namespace duzidu
