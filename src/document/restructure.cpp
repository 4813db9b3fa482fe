#include "document/restructure.h"

#include <cstdint>
#include <vector>

#include "document/appState.h"
#include "document/songPlayer.h"
#include "model/timing.h"

namespace duzidu {

namespace {

// Searches run during an edit must not follow an index that still holds removed events: an
// empty index makes them walk the list instead.
void dropIndex(Song& song) { song.eventIndex.clear(); }

// The sort may reorder events the index still holds in their old order.
void resortAndRetime(Document& doc) {
  sortEvents(doc.song);
  dropIndex(doc.song);
  retimeSong(doc.song);
}

// Conductor meta events: they stay on track 0 of a format-1 song.
bool isConductorMeta(uint8_t metaType) {
  switch (metaType) {
    case 0x00: case 0x01: case 0x02: case 0x05: case 0x06: case 0x07:
    case metaTempo: case metaSmpteOffset: case metaTimeSignature: case 0x59:
      return true;
    default:
      return false;
  }
}

}  // namespace

void removeEventKeepingCursor(Document& doc, Event* event) {
  doc.player().movePlayCursorOff(event);
  removeEvent(doc.song, event);
  dropIndex(doc.song);
}

void deleteTracksKeepingCursor(Document& doc, int first, int count) {
  if (count <= 0) return;
  // The cursor is an event of this song only while the player is this document's.
  if (ownsPlayback(doc)) {
    Player& player = doc.player();
    const Event* cursor = player.playCursor;
    while (cursor && cursor->track >= first && cursor->track < first + count) cursor = cursor->next();
    player.playCursor = cursor;
  }
  deleteTracks(doc.song, first, count);
  dropIndex(doc.song);
}

void applyEditedEvent(Document& doc, Event* oldEvent, Event* editedEvent) {
  // Playback resumes at the edited event in place of the old one.
  if (doc.player().playCursor.load() == oldEvent) doc.player().playCursor = editedEvent;
  bool timing = oldEvent->isTimingMeta() || editedEvent->isTimingMeta();
  if (editedEvent->tick == oldEvent->tick) {
    EventIndex& index = doc.song.eventIndex;
    if (oldEvent->index < index.size() && index[oldEvent->index] == oldEvent)
      index.set(oldEvent->index, editedEvent);
    replaceEvent(doc.song, oldEvent, editedEvent);
  } else {
    insertEventAtTick(doc.song, editedEvent);
    removeEvent(doc.song, oldEvent);
    dropIndex(doc.song);
  }
  if (timing) resortAndRetime(doc);
}

void insertEditedEvent(Document& doc, Event* anchor, Event* newEvent) {
  linkEventAfter(doc.song, anchor, newEvent);
  dropIndex(doc.song);
  if (newEvent->isTimingMeta()) resortAndRetime(doc);
}

void deleteEditedEvent(Document& doc, Event* event) {
  bool timing = event->isTimingMeta();
  removeEventKeepingCursor(doc, event);
  if (timing) resortAndRetime(doc);
}

void changeDivision(Document& doc, int newDivision) {
  if (newDivision <= 0 || newDivision > INT16_MAX) return;
  // An SMPTE or zero division is scaled from the ticks per quarter the timing gives it.
  uint64_t oldDivision = ticksPerQuarter(doc.song);
  auto scale = [&](uint32_t tick) {
    uint64_t scaled = uint64_t{tick} * static_cast<uint64_t>(newDivision) / oldDivision;
    // Ticks stay below 2^31; clamping keeps their order.
    return static_cast<uint32_t>(scaled > INT32_MAX ? INT32_MAX : scaled);
  };
  for (Event* event = doc.song.firstEvent; event; event = event->next())
    event->tick = scale(event->tick);
  for (TrackEntry& entry : doc.song.tracks) entry.endTick = scale(entry.endTick);
  doc.currentTick = scale(doc.currentTick);
  doc.markFrom = scale(doc.markFrom);
  doc.markThru = scale(doc.markThru);
  doc.song.division = static_cast<int16_t>(newDivision);
  retimeSong(doc.song);
}

void setFormat(Document& doc, int format) {
  if (format == 0)
    convertToFormat0(doc);
  else
    convertToFormat1(doc);
}

void convertToFormat0(Document& doc) {
  Song& song = doc.song;
  song.format = 0;
  if (song.trackCount == 0) return;
  uint32_t end = songEndTick(song);
  song.trackCount = 1;
  song.tracks.resize(1);
  song.tracks[0].endTick = end;
  bool portSeen = false;
  for (Event* event = song.firstEvent; event;) {
    Event* next = event->next();
    bool drop = event->isMeta(metaTrackName) || event->isMeta(metaInstrumentName);
    if (event->isMeta(metaPort)) {
      drop = portSeen;
      portSeen = true;
    }
    if (drop)
      removeEventKeepingCursor(doc, event);
    else
      event->track = 0;
    event = next;
  }
}

void convertToFormat1(Document& doc) {
  Song& song = doc.song;
  song.format = 1;
  if (song.trackCount == 0) return;
  const uint32_t end = songEndTick(song);
  int port = -1;
  int highest = 0;
  for (Event* event = song.firstEvent; event;) {
    Event* next = event->next();
    int track;
    if (event->status == statusMeta && isConductorMeta(event->metaType)) {
      track = 0;
    } else if (event->isMeta(metaPort)) {
      if (port < 0 && event->length > 0) port = event->data()[0];
      removeEventKeepingCursor(doc, event);
      event = next;
      continue;
    } else if (event->status < statusSysEx) {
      track = 2 + (event->status & 0x0F);
    } else {
      track = 1;
    }
    event->track = static_cast<int16_t>(track);
    if (track > highest) highest = track;
    event = next;
  }
  song.trackCount = static_cast<int16_t>(highest + 1);
  song.tracks.resize(static_cast<size_t>(highest + 1));
  // Every track the song was split into lasts as long as the song did.
  for (TrackEntry& entry : song.tracks) entry.endTick = end;
  // 255 rather than 0 without a port: a value with the top bit set shows as no port.
  uint8_t portByte = port < 0 ? 255 : static_cast<uint8_t>(port);
  for (int t = highest; t >= 1; --t) {
    Event* event = makeEvent(0, t, statusMeta, metaPort, &portByte, 1);
    if (!event) continue;  // out of memory: the track just has no port event
    linkEventAfter(song, nullptr, event);
  }
  dropIndex(song);
}

}  // namespace duzidu
