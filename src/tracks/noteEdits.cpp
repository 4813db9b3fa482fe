/*
 * Checks and applies the notes view's edits on NoteSpan values, which name events by their
 * position in song.eventIndex. Each edit has a refusal function that tests the notes one by one
 * and returns the first reason, and an apply function that changes the events and returns the
 * IndexChange of the in-place helpers, or an empty one when the index has to be rebuilt. The apply
 * functions rely on their refusal having passed. The scope functions give the ticks each edit
 * touches.
 */
#include "tracks/noteEdits.h"

#include <algorithm>
#include <unordered_set>

#include "model/eventsInPlace.h"

namespace duzidu {

namespace {

// The largest signed 32-bit value; starts and ends are computed in int64_t and compared to it
// before they are narrowed.
constexpr int64_t latestTick = 0x7FFFFFFF;

const Event& onEvent(const Song& song, const NoteSpan& note) { return *song.eventIndex[note.on]; }

// Whether a note of the index on the track, channel and pitch, other than those edited, sounds
// anywhere in [start, end) (at `start` itself for a note of no length).
bool overlapsOther(const Song& song, const NoteIndex& index, int track, uint8_t channel, int pitch,
                   int64_t start, int64_t end, const std::unordered_set<uint32_t>& edited) {
  std::span<const NoteSpan> row = index.row(pitch);
  const uint32_t from = static_cast<uint32_t>(start);
  // A note of no length still occupies its start tick: start 10 and end 10 give to = 11.
  const uint32_t to = static_cast<uint32_t>(std::max(end, start + 1));
  for (uint32_t i = index.firstReaching(pitch, from); i < row.size(); ++i) {
    const NoteSpan& other = row[i];
    if (other.start >= to) break;
    // Skips a note that ended by from, but not one that starts at from, such as a note of no
    // length there.
    if (other.end <= from && other.start < from) continue;
    // Notes being edited are ignored, since they change together with the others.
    if (edited.count(other.on)) continue;
    const Event& e = onEvent(song, other);
    // Only the same track and channel count; the row already shares the pitch.
    if (e.track == track && noteChannel(e) == channel) return true;
  }
  return false;
}

std::unordered_set<uint32_t> onsOf(const std::vector<NoteSpan>& notes) {
  std::unordered_set<uint32_t> ons;
  for (const NoteSpan& note : notes) ons.insert(note.on);
  return ons;
}

}  // namespace

std::vector<NoteSpan> selectedSpans(const Song& song, const NoteIndex& index,
                                    const NoteSelection& selection) {
  std::vector<NoteSpan> spans;
  for (Event* on : selection) {
    // Drops a pointer whose event is no longer at its recorded position, such as one removed since
    // it was selected.
    if (on->index >= song.eventIndex.size() || song.eventIndex[on->index] != on) continue;
    NoteRef ref = index.find(song, on->index);
    // Keeps the span only when its Note On is this very event.
    if (ref.valid() && index.at(ref).on == on->index) spans.push_back(index.at(ref));
  }
  return spans;
}

std::string moveRefusal(const Song& song, const NoteIndex& index,
                        const std::vector<NoteSpan>& notes, int64_t ticks, int semitones) {
  // Notes that move together are left out of the overlap test, so a note never collides with its
  // own old place.
  const std::unordered_set<uint32_t> edited = onsOf(notes);
  for (const NoteSpan& note : notes) {
    const Event& on = onEvent(song, note);
    const int64_t start = int64_t(note.start) + ticks;
    const int64_t end = int64_t(note.end) + ticks;
    const int pitch = notePitch(on) + semitones;
    // The checks run in this order for each note, and the first failing note gives the answer.
    if (start < 0) return "A note would start before the song.";
    if (end > latestTick) return "A note would end beyond the last tick a song can hold.";
    if (pitch < 0 || pitch >= pitchCount) return "A note would leave the keyboard.";
    if (overlapsOther(song, index, on.track, noteChannel(on), pitch, start, end, edited))
      return "A note would overlap a note of the same pitch on its track and channel.";
  }
  return {};
}

IndexChange moveNotes(Song& song, const std::vector<NoteSpan>& notes, int64_t ticks,
                      int semitones) {
  std::vector<TickMove> moves;
  moves.reserve(notes.size() * 2);
  for (const NoteSpan& note : notes) {
    Event* events[2] = {song.eventIndex[note.on],
                        note.off == noteWithoutEnd ? nullptr : song.eventIndex[note.off]};
    for (Event* e : events) {
      if (!e) continue;
      moves.push_back({e, static_cast<uint32_t>(int64_t(e->tick) + ticks)});
      // Data byte 0 of both the Note On and the Note Off is the key, so both change pitch.
      e->data()[0] = static_cast<uint8_t>(notePitch(*e) + semitones);
    }
  }
  return moveEventsInPlace(song, std::move(moves));
}

std::string resizeRefusal(const Song& song, const NoteIndex& index,
                          const std::vector<NoteSpan>& notes, int64_t ticks) {
  const std::unordered_set<uint32_t> edited = onsOf(notes);
  for (const NoteSpan& note : notes) {
    const Event& on = onEvent(song, note);
    const int64_t end = int64_t(note.end) + ticks;
    // When shrinking, the end must stay past the start, so the length stays at least 1 tick.
    if (end <= int64_t(note.start)) return "A note would end before it starts.";
    if (end > latestTick) return "A note would end beyond the last tick a song can hold.";
    // Only growth needs the overlap test, and only over the ticks the note gains, from the old end
    // to the new one.
    if (end > note.end &&
        overlapsOther(song, index, on.track, noteChannel(on), notePitch(on), note.end, end, edited))
      return "A note would overlap a note of the same pitch on its track and channel.";
  }
  return {};
}

IndexChange resizeNotes(Song& song, const std::vector<NoteSpan>& notes, int64_t ticks) {
  std::vector<TickMove> moves;
  std::vector<Event*> added;
  for (const NoteSpan& note : notes) {
    const uint32_t end = static_cast<uint32_t>(int64_t(note.end) + ticks);
    if (note.off != noteWithoutEnd) {
      moves.push_back({song.eventIndex[note.off], end});
      continue;
    }
    const Event& on = *song.eventIndex[note.on];
    // The new Note Off carries the note's key with release velocity 64 and goes at the new end.
    const uint8_t off[2] = {notePitch(on), 64};
    added.push_back(makeEvent(end, on.track, uint8_t(0x80 | noteChannel(on)), 0, off, 2));
  }
  // The new ends follow the moved ones, as when they were appended and the whole list sorted.
  IndexChange change = moveEventsInPlace(song, std::move(moves));
  if (added.empty()) return change;
  insertEventsInPlace(song, added);
  // New events move every position after them: the note index is built again.
  return {};
}

std::string drawRefusal(const Song& song, const NoteIndex& index, const NewNote& note) {
  if (note.track < 0 || note.track > highestTrack) return "There is no such track.";
  // pitch is unsigned, so only its top is checked; velocity 0 would make the Note On read as a
  // Note Off.
  if (note.pitch >= pitchCount || note.channel > 15 || note.velocity == 0 || note.velocity > 127)
    return "The note's values are out of range.";
  if (note.length == 0 || int64_t(note.start) + note.length > latestTick)
    return "A note would end beyond the last tick a song can hold.";
  // With an empty edited set, every existing note of this pitch on the track and channel counts.
  if (overlapsOther(song, index, note.track, note.channel, note.pitch, note.start,
                    int64_t(note.start) + note.length, {}))
    return "A note would overlap a note of the same pitch on its track and channel.";
  return {};
}

Event* drawNote(Song& song, const NewNote& note) {
  const uint8_t on[2] = {note.pitch, note.velocity};
  const uint8_t off[2] = {note.pitch, 64};
  Event* start = makeEvent(note.start, note.track, uint8_t(0x90 | note.channel), 0, on, 2);
  Event* end =
      makeEvent(note.start + note.length, note.track, uint8_t(0x80 | note.channel), 0, off, 2);
  // The track is made to exist before the events that name it go in.
  ensureTrackCount(song, note.track + 1);
  insertEventsInPlace(song, {start, end});
  return start;
}

IndexChange deleteNotes(Song& song, const std::vector<NoteSpan>& notes) {
  std::vector<Event*> gone;
  for (const NoteSpan& note : notes) {
    // Every event is looked up before any removal, while the positions in the spans still hold.
    gone.push_back(song.eventIndex[note.on]);
    if (note.off != noteWithoutEnd) gone.push_back(song.eventIndex[note.off]);
  }
  return removeEventsInPlace(song, gone);
}

void setNoteVelocity(Song& song, const std::vector<NoteSpan>& notes, uint8_t velocity) {
  // The mask keeps the value within a seven-bit data byte.
  for (const NoteSpan& note : notes) song.eventIndex[note.on]->data()[1] = velocity & 0x7F;
}

namespace {

// [from, thru) holding the ticks `a` and `b`.
EditScope& includeTicks(EditScope& scope, int64_t a, int64_t b) {
  // thru is one past the larger tick, so both ticks are inside: a = 100 and b = 40 give [40, 101).
  return scope.include(static_cast<uint32_t>(std::min(a, b)),
                       static_cast<uint32_t>(std::max(a, b) + 1));
}

}  // namespace

namespace {

// The note edits leave the song sorted, timed and indexed.
EditScope notesEditScope() {
  // Starts from ticks(0, 0); each scope function then includes the ticks of its notes.
  EditScope scope = EditScope::ticks(0, 0);
  scope.keepsIndex = true;
  return scope;
}

}  // namespace

EditScope moveScope(const std::vector<NoteSpan>& notes, int64_t ticks) {
  EditScope scope = notesEditScope();
  for (const NoteSpan& note : notes) {
    // Both the old and the new place of each end are included: a note from 100 to 190 moved by -40
    // adds [60, 101) and [150, 191).
    includeTicks(scope, note.start, int64_t(note.start) + ticks);
    includeTicks(scope, note.end, int64_t(note.end) + ticks);
  }
  return scope;
}

EditScope resizeScope(const std::vector<NoteSpan>& notes, int64_t ticks) {
  EditScope scope = notesEditScope();
  for (const NoteSpan& note : notes) includeTicks(scope, note.end, int64_t(note.end) + ticks);
  return scope;
}

EditScope drawScope(const NewNote& note) {
  EditScope scope = notesEditScope();
  return includeTicks(scope, note.start, int64_t(note.start) + note.length);
}

EditScope notesScope(const std::vector<NoteSpan>& notes) {
  EditScope scope = notesEditScope();
  // Delete and velocity edits leave ticks unchanged, so each note's own span, end tick included,
  // is enough.
  for (const NoteSpan& note : notes) includeTicks(scope, note.start, note.end);
  return scope;
}

}  // namespace duzidu
