// A recorded take into the song: its messages become events at the ticks the song's tempo map
// gives their times, on one track, and notes still held at the take's end stop there.
#pragma once

#include <cstdint>

#include "model/song.h"
#include "playback/recorder.h"

namespace duzidu {

enum class RecordMode {
  Merge,         // the take joins what the track holds
  ReplaceRange,  // what the track holds in [rangeFrom, rangeThru) goes first
};

struct TakeTarget {
  int track = -1;    // -1: a new track after the last one
  int channel = -1;  // 0-15: every channel message rewritten to it; -1: as received
  RecordMode mode = RecordMode::Merge;
  uint32_t rangeFrom = 0;  // the marked range, ticks; ReplaceRange only
  uint32_t rangeThru = 0;
};

// Puts the pass into the song (timed by the song as it is before the change) and returns the
// track it went to. Incomplete messages and realtime bytes (clock, active sensing) are left out;
// a SysEx is kept whole. The song is sorted and timed; the caller brackets this as one edit,
// whose end rebuilds the index.
int putTake(Song& song, const TakePass& take, const TakeTarget& target);

}  // namespace duzidu
