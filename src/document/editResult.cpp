/*
 * Turns the document's marks, its event filter and its track selection into the Range that
 * commands work on, and answers its per-track test.
 */
#include "document/editResult.h"

namespace duzidu {

bool Range::holdsTrack(int track) const {
  if (tracks.empty()) return true;
  return track >= 0 && static_cast<size_t>(track) < tracks.size() &&
         tracks[static_cast<size_t>(track)];
}

Range markedRange(const Document& doc) {
  Range range{doc.markFrom, doc.markThru, {}, {}};
  if (doc.editsOnlyShown && doc.eventFilter.narrows()) range.filter = doc.eventFilter;
  bool any = false;
  for (const TrackEntry& entry : doc.song.tracks) any |= (entry.flags & trackSelected) != 0;
  // The track list is filled only when some track is selected, so no selection leaves it empty,
  // which means every track.
  if (any) {
    for (const TrackEntry& entry : doc.song.tracks)
      range.tracks.push_back((entry.flags & trackSelected) != 0);
  }
  return range;
}

}  // namespace duzidu
