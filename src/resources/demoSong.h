// A short song the program builds itself, to show something before a file is opened.
#pragma once

#include "model/song.h"

namespace duzidu {

// Replaces the song with the demo: format 1, division 96, a conductor track, a melody and a bass,
// sorted and timed.
void buildDemoSong(Song& song);

}  // namespace duzidu
