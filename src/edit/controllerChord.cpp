#include "edit/controllerChord.h"

#include <vector>

#include "document/editBracket.h"
#include "document/restructure.h"
#include "model/pendingEvents.h"
#include "platform/profile.h"

namespace duzidu {

const char* const curveTypeNames[4] = {"Unsigned Linear", "Signed Linear", "Organ Pipes",
                                       "Inv. Organ Pipes"};

namespace {

bool isControlChange(const Event& event) {
  return (event.status & 0xF0) == 0xB0 && event.length >= 2;
}

// The pattern value of an event, or -1 when it is no pattern event. Velocity-0 note-ons are
// note-offs and never count.
int sourceValue(const ChordSettings& chord, const Event& event) {
  if (chord.source == chordSourcePitch || chord.source == chordSourceVelocity) {
    if ((event.status & 0xF0) != 0x90 || event.length < 2 || event.data()[1] == 0) return -1;
    return chord.source == chordSourcePitch ? event.data()[0] : event.data()[1];
  }
  // Added on this side: the source comes from the profile unchecked and may be INT32_MIN.
  if (!isControlChange(event) || event.data()[0] + chordSourceController != chord.source) return -1;
  return event.data()[1];
}

bool isOldTarget(const ChordSettings& chord, const Event& event) {
  if (!chord.removeOld || !isControlChange(event)) return false;
  for (int row = 0; row < chordRowCount; ++row) {
    if (chord.rowActive(row) && event.data()[0] == chord.controller[row]) return true;
  }
  return false;
}

}  // namespace

int ChordSettings::activeRows() const {
  int count = 0;
  for (int row = 0; row < chordRowCount; ++row) count += rowActive(row);
  return count;
}

int chordRowValue(int32_t type, int32_t depth, int w) {
  // 64 bits: depths come from the profile unchecked.
  const int64_t d = depth;
  int64_t value;
  switch (type) {
    case curveSignedLinear:
      value = (w - 64) * d / 100 + 64;
      break;
    case curveOrganPipes: {
      int64_t u = 127 - w;
      value = u % 2 ? u * d / 200 + 64 : 64 - u * d / 200;
      break;
    }
    case curveInvOrganPipes: {
      int64_t u = w;
      value = u % 2 ? 64 - u * d / 200 : u * d / 200 + 64;
      break;
    }
    default:
      value = d >= 0 ? w * d / 100 : (127 - w) * -d / 100;
      break;
  }
  if (value < 0) return 0;
  if (value > 127) return 127;
  return static_cast<int>(value);
}

int32_t parseChordController(const char* text) {
  int number = parseProfileInt(text);
  if (number < 0 || number > 127) return -1;
  if (number == 0 && text[0] != '0') return -1;
  return number;
}

EditResult controllerChord(Document& doc, const Range& range, const ChordSettings& chord) {
  const int activeRows = chord.activeRows();
  if (activeRows == 0) return EditResult::refused("every row is off");
  if (doc.song.eventCount == 0) return EditResult::nothingToDo(noEventsReason);
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);

  // Every new event is allocated before the song is touched, so running out of memory refuses
  // the command instead of leaving it half done.
  size_t needed = 0;
  for (const Event* event = doc.song.firstEvent; event; event = event->next()) {
    if (range.holds(*event) && !isOldTarget(chord, *event) && sourceValue(chord, *event) >= 0)
      needed += activeRows;
  }
  PendingEvents fresh;
  fresh.reserve(needed);
  while (fresh.size() < needed) fresh.add(newEvent(2));
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);

  size_t used = 0;
  Event* next = nullptr;
  for (Event* event = doc.song.firstEvent; event; event = next) {
    next = event->next();
    if (!range.holds(*event)) continue;
    if (isOldTarget(chord, *event)) {
      removeEventKeepingCursor(doc, event);
      continue;
    }
    int v = sourceValue(chord, *event);
    if (v < 0) continue;
    // Each row reads the source value: the dialog shows the rows side by side, as curves of
    // the same source.
    for (int row = 0; row < chordRowCount; ++row) {
      if (!chord.rowActive(row)) continue;
      Event* change = fresh[used++];
      change->index = 0;
      change->tick = event->tick;
      change->timeMs = event->timeMs;
      change->track = event->track;
      change->status = static_cast<uint8_t>(0xB0 | (event->status & 0x0F));
      change->metaType = 0;
      change->data()[0] = static_cast<uint8_t>(chord.controller[row]);
      change->data()[1] =
          static_cast<uint8_t>(chordRowValue(chord.type[row], chord.depth[row], v));
      linkEventAfter(doc.song, event->prev(), change);
    }
  }
  fresh.release();
  afterEdit(doc);
  return EditResult::done();
}

}  // namespace duzidu
