#include "edit/paste.h"

#include <algorithm>
#include <vector>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "document/undoClipboard.h"
#include "edit/rangeEdits.h"
#include "model/eventBuffer.h"
#include "model/pendingEvents.h"
#include "model/timing.h"
#include "platform/viewHooks.h"

namespace duzidu {

int32_t pasteMulti = 1;
int32_t pasteMerge = pasteBlend;

bool paste(Document& doc) {
  if (!clipboard() || !acquireSong(doc)) return false;
  if (!doc.hooks().runDialog(dialogPaste) || clipboard()->trackCount <= 0 ||
      (!pasteMulti && (doc.currentTrack < 0 || doc.currentTrack > highestTrack))) {
    releaseSong(doc);
    return false;
  }

  // The records become events before anything changes, so running out of memory refuses the
  // paste instead of leaving it half done.
  PendingEvents pasted;
  const size_t count = eventBufferRecordCount(clipboard());
  pasted.reserve(count);
  rewindEventBuffer(clipboard());
  while (pasted.size() < count) pasted.add(readEventRecord(clipboard()));
  if (!beforeEdit(doc)) return false;

  Song& song = doc.song;
  // Every track a pasted event lands on must exist, the current track included.
  int tracksNeeded = clipboard()->trackCount;
  if (!pasteMulti) tracksNeeded = std::max(tracksNeeded, doc.currentTrack + 1);
  for (const Event* event : pasted) {
    if (pasteMulti) tracksNeeded = std::max(tracksNeeded, event->track + 1);
  }
  ensureTrackCount(song, tracksNeeded);

  std::vector<bool> affected(static_cast<size_t>(song.trackCount), false);
  if (!pasteMulti) affected[static_cast<size_t>(doc.currentTrack)] = true;

  // Ticks move into the song's division. Only ticks-per-quarter divisions scale; an SMPTE or
  // zero division on either side leaves them as they are.
  const bool scale = clipboard()->division > 0 && song.division > 0 &&
                     clipboard()->division != song.division;
  uint32_t minTick = UINT32_MAX;
  uint32_t maxTick = 0;
  for (Event* event : pasted) {
    if (scale)
      event->tick = clampTick(uint64_t{event->tick} * uint32_t(song.division) /
                              uint32_t(clipboard()->division));
    minTick = std::min(minTick, event->tick);
    maxTick = std::max(maxTick, event->tick);
    if (pasteMulti && event->track >= 0) affected[static_cast<size_t>(event->track)] = true;
  }
  if (pasted.empty()) {
    afterEdit(doc);
    return true;
  }

  const uint32_t length = maxTick - minTick;
  doc.markFrom = doc.currentTick;
  doc.markThru = clampTick(uint64_t{doc.currentTick} + length);

  auto isAffected = [&](const Event& event) {
    return event.track >= 0 && event.track < song.trackCount &&
           affected[static_cast<size_t>(event.track)];
  };
  if (pasteMerge == pasteReplace && length > 0) {
    Event* next = nullptr;
    for (Event* event = song.firstEvent; event; event = next) {
      next = event->next;
      if (isAffected(*event) && event->tick >= doc.markFrom && event->tick < doc.markThru)
        removeEventKeepingCursor(song, event);
    }
  } else if (pasteMerge == pasteSlide) {
    for (Event* event = song.firstEvent; event; event = event->next) {
      if (isAffected(*event) && event->tick >= doc.currentTick)
        event->tick = clampTick(uint64_t{event->tick} + length);
    }
    shiftTrackEnds(song, doc.currentTick, length, &affected);
  }

  for (Event* event : pasted) {
    event->tick = clampTick(uint64_t{event->tick} - minTick + doc.currentTick);
    if (!pasteMulti) event->track = static_cast<int16_t>(doc.currentTrack);
    linkEventAfter(song, song.lastEvent, event);
  }
  pasted.release();
  sortEvents(song);
  retimeSong(song);
  afterEdit(doc);
  return true;
}

}  // namespace duzidu
