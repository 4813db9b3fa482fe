// The edits of the notes view on a song: move, resize, draw, delete and set velocity. Each takes
// the song and its values; a refusal says why and leaves the song as it was. The caller runs
// the change inside the edit bracket, after asking for the refusal first, so a refused edit
// leaves nothing to undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/undoStep.h"
#include "model/eventsInPlace.h"
#include "tracks/noteIndex.h"

namespace duzidu {

// The Note On events of the notes edited: pointers stay valid across the re-sorting the edits do.
using NoteSelection = std::vector<Event*>;

// The notes of the index whose Note Ons are selected.
std::vector<NoteSpan> selectedSpans(const Song& song, const NoteIndex& index,
                                    const NoteSelection& selection);

// Why the notes cannot move by `ticks` and `semitones`, or empty: a note would start before the
// song, leave the keyboard, or overlap a note of its track, channel and pitch that stays.
std::string moveRefusal(const Song& song, const NoteIndex& index,
                        const std::vector<NoteSpan>& notes, int64_t ticks, int semitones);
// The song comes out sorted, timed and indexed, changed in place where it can be; what the move
// did to the index is returned for the note index to follow.
IndexChange moveNotes(Song& song, const std::vector<NoteSpan>& notes, int64_t ticks,
                      int semitones);

// Why the notes cannot end `ticks` later (earlier when negative), or empty: every note keeps a
// length of at least one tick and overlaps no later note of its key. A note without an end gets
// a Note Off.
std::string resizeRefusal(const Song& song, const NoteIndex& index,
                          const std::vector<NoteSpan>& notes, int64_t ticks);
// What the resize did to the index is returned (not in place when a note got a new end).
IndexChange resizeNotes(Song& song, const std::vector<NoteSpan>& notes, int64_t ticks);

// A new note: Note On and Note Off (velocity 64) on the track and channel.
struct NewNote {
  int track;
  uint8_t channel;
  uint8_t pitch;
  uint32_t start;
  uint32_t length;   // at least 1
  uint8_t velocity;  // 1 ... 127
};
std::string drawRefusal(const Song& song, const NoteIndex& index, const NewNote& note);
// The new Note On.
Event* drawNote(Song& song, const NewNote& note);

// Both events of each note go; what that did to the index is returned.
IndexChange deleteNotes(Song& song, const std::vector<NoteSpan>& notes);

// Every note's Note On takes the velocity (1 ... 127).
void setNoteVelocity(Song& song, const std::vector<NoteSpan>& notes, uint8_t velocity);

// The ticks each edit touches, before and after it, for the edit bracket: its undo step then
// records those ticks alone. Delete and velocity touch the notes where they are. Every edit
// here leaves the song's index current, which the scopes tell the bracket.
EditScope moveScope(const std::vector<NoteSpan>& notes, int64_t ticks);
EditScope resizeScope(const std::vector<NoteSpan>& notes, int64_t ticks);
EditScope drawScope(const NewNote& note);
EditScope notesScope(const std::vector<NoteSpan>& notes);

}  // namespace duzidu
