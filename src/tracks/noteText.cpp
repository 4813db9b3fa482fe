/*
 * Formats a paired note as one fixed-width text row, under a header row of column titles, reading
 * the track, channel, pitch and velocities from the note's events through the song's event index.
 */
#include "tracks/noteText.h"

#include <cstdio>

#include "model/positionText.h"

namespace duzidu {

std::string noteHeaderLine() { return "  Trk Ch Note      Start        End     Length Vel Off"; }

std::string noteLine(const Song& song, const NoteSpan& note) {
  const Event& on = *song.eventIndex[note.on];
  char name[noteNameSize], off[8], line[96];
  formatNoteName(notePitch(on), name);
  // A note without an end has no end event to read a velocity from, so its last column shows a
  // dash.
  if (note.off == noteWithoutEnd)
    std::snprintf(off, sizeof off, "-");
  else
    std::snprintf(off, sizeof off, "%u", unsigned(song.eventIndex[note.off]->data()[1] & 0x7F));
  std::snprintf(line, sizeof line, "%5d %2u %-4s %10u %10u %10u %3u %3s", on.track,
                noteChannel(on) + 1u, name, note.start, note.end, note.end - note.start,
                unsigned(noteVelocity(on)), off);
  return line;
}

}  // namespace duzidu
