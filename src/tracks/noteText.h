// A note as one line of text: what `duzidu-cli notes` prints, one line per note.
#pragma once

#include <string>

#include "tracks/noteSpans.h"

namespace duzidu {

// The column titles of the lines below.
std::string noteHeaderLine();
// Track, channel (1-16), pitch name as the event list writes it (C 6 is middle C), start, end and
// length in ticks, velocity, and the end's velocity ("-" for a note without an end), in columns
// of fixed width, with no trailing blanks or newline.
std::string noteLine(const Song& song, const NoteSpan& note);

}  // namespace duzidu
