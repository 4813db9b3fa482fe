/*
 * Pastes the clipboard's records at the current tick, either onto their own tracks or all onto the
 * current track. Every event is made before the edit bracket opens. Then tracks are added, ticks
 * rescaled and the pasted span marked. The affected tracks' old events are removed or slid by the
 * merge mode, and the new events are linked, sorted and retimed.
 */
#include "edit/paste.h"

#include <algorithm>
#include <vector>

#include "document/editBracket.h"
#include "document/restructure.h"
#include "document/undoClipboard.h"
#include "edit/rangeEdits.h"
#include "model/eventBuffer.h"
#include "model/pendingEvents.h"
#include "model/timing.h"

namespace duzidu {

EditResult paste(Document& doc, PasteDestination destination, int32_t merge) {
  if (!clipboard()) return EditResult::refused("the clipboard is empty");
  const bool toOwnTracks = destination == PasteDestination::OwnTracks;
  if (clipboard()->trackCount <= 0) return EditResult::refused("the clipboard holds no tracks");
  if (!toOwnTracks && (doc.currentTrack < 0 || doc.currentTrack > highestTrack))
    return EditResult::refused("there is no current track");
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);

  // The records become events before anything changes, so running out of memory refuses the
  // paste instead of leaving it half done.
  PendingEvents pasted;
  const size_t count = eventBufferRecordCount(clipboard());
  pasted.reserve(count);
  // The buffer is rewound so the reads start from its first record.
  rewindEventBuffer(clipboard());
  while (pasted.size() < count) pasted.add(readEventRecord(clipboard()));
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);

  Song& song = doc.song;
  // Every track a pasted event lands on must exist, the current track included.
  int tracksNeeded = clipboard()->trackCount;
  if (!toOwnTracks) tracksNeeded = std::max(tracksNeeded, doc.currentTrack + 1);
  for (const Event* event : pasted) {
    if (toOwnTracks) tracksNeeded = std::max(tracksNeeded, event->track + 1);
  }
  ensureTrackCount(song, tracksNeeded);

  // The tracks whose existing events Replace or Slide may touch: the current track alone, or every
  // track a pasted event lands on.
  std::vector<bool> affected(static_cast<size_t>(song.trackCount), false);
  if (!toOwnTracks) affected[static_cast<size_t>(doc.currentTrack)] = true;

  // Ticks move into the song's division. Only ticks-per-quarter divisions scale; an SMPTE or
  // zero division on either side leaves them as they are.
  const bool scale = clipboard()->division > 0 && song.division > 0 &&
                     clipboard()->division != song.division;
  uint32_t minTick = UINT32_MAX;
  uint32_t maxTick = 0;
  for (Event* event : pasted) {
    // Example: tick 480 from a 96-division clipboard into a 192-division song becomes 480*192/96 =
    // 960.
    if (scale)
      event->tick = clampTick(uint64_t{event->tick} * uint32_t(song.division) /
                              uint32_t(clipboard()->division));
    minTick = std::min(minTick, event->tick);
    maxTick = std::max(maxTick, event->tick);
    if (toOwnTracks && event->track >= 0) affected[static_cast<size_t>(event->track)] = true;
  }
  if (pasted.empty()) {
    afterEdit(doc);
    return EditResult::done();
  }

  // Events all at one tick give length 0 and an empty mark.
  const uint32_t length = maxTick - minTick;
  doc.markFrom = doc.currentTick;
  doc.markThru = clampTick(uint64_t{doc.currentTick} + length);

  auto isAffected = [&](const Event& event) {
    return event.track >= 0 && event.track < song.trackCount &&
           affected[static_cast<size_t>(event.track)];
  };
  // Replace removes the affected tracks' events inside the mark.
  if (merge == pasteReplace && length > 0) {
    Event* next = nullptr;
    for (Event* event = song.firstEvent; event; event = next) {
      next = event->next();
      if (isAffected(*event) && event->tick >= doc.markFrom && event->tick < doc.markThru)
        removeEventKeepingCursor(doc, event);
    }
  } else if (merge == pasteSlide) {
    // Slide pushes the affected events at or after the current tick, and the affected track ends,
    // later by the length.
    for (Event* event = song.firstEvent; event; event = event->next()) {
      if (isAffected(*event) && event->tick >= doc.currentTick)
        event->tick = clampTick(uint64_t{event->tick} + length);
    }
    shiftTrackEnds(song, doc.currentTick, length, &affected);
  }

  for (Event* event : pasted) {
    // The earliest pasted event lands on the current tick; the rest keep their distance from it.
    event->tick = clampTick(uint64_t{event->tick} - minTick + doc.currentTick);
    if (!toOwnTracks) event->track = static_cast<int16_t>(doc.currentTrack);
    linkEventAfter(song, song.lastEvent, event);
  }
  pasted.release();
  // Linked at the tail, the list is out of order until it is sorted and retimed.
  sortEvents(song);
  retimeSong(song);
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
