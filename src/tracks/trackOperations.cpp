/*
 * Reorganizes whole tracks in the song's single event list. It clones one track's events into
 * another, sorts tracks 1 and up by their summaries, marks the tracks whose notes repeat the
 * reference track's, splits a track into one track per channel, and merges the selected tracks. A
 * track is only the number in each event's track field, so renumbering tracks means rewriting that
 * field across the list. The editing commands first acquire the song and build any new events in a
 * PendingEvents holder, then call beforeEdit, change the list, release the holder and call
 * afterEdit.
 */
#include "tracks/trackOperations.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string_view>

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/restructure.h"
#include "model/pendingEvents.h"
#include "model/song.h"
#include "platform/integerText.h"
#include "platform/viewHooks.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackSummary.h"

namespace duzidu {

namespace {

// The bounds check makes events with a negative or out-of-range track number count as unselected.
bool isSelected(Document& doc, int32_t track) {
  return track >= 0 && track < doc.song.trackCount &&
         (doc.song.tracks[size_t(track)].flags & trackSelected);
}

bool isSoundingNoteOn(const Event* e) {
  // A note-on with velocity 0 acts as a note-off, so only status 0x9n with a nonzero second data
  // byte counts.
  return (e->status & 0xF0) == 0x90 && e->length >= 2 && e->data()[1] != 0;
}

}  // namespace

// One pass marks every track that holds an event. For example, with 4 tracks where only tracks 0
// and 2 have events, the result is {1, 3, 4}: the empty tracks, then the next new track number.
std::vector<int32_t> cloneDestinationChoices(Document& doc) {
  std::vector<int32_t> choices;
  int32_t count = doc.song.trackCount;
  if (count <= 0) return choices;
  std::vector<bool> empty(size_t(count), true);
  for (const Event* e = doc.song.firstEvent; e; e = e->next())
    if (e->track >= 0 && e->track < count) empty[size_t(e->track)] = false;
  for (int32_t t = 0; t < count; t++)
    if (empty[size_t(t)]) choices.push_back(t);
  choices.push_back(count);
  return choices;
}

int32_t parseCloneDestination(const std::string& typed) {
  // Reading at most 15 characters keeps any typed number within int64_t range.
  int64_t value = fieldInteger(std::string_view(typed).substr(0, 15));
  return value < 0 || value > highestTrack ? -1 : int32_t(value);
}

EditResult cloneTrack(Document& doc, int32_t source, int32_t destination) {
  if (!doc.song.firstEvent) return EditResult::nothingToDo(noEventsReason);
  if (source < 0 || source >= doc.song.trackCount) return EditResult::refused("no such track");
  if (destination < 0 || destination > highestTrack)
    return EditResult::refused("the destination is no track number");
  if (destination == source) return EditResult::refused("a track cannot be cloned into itself");
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  // Every copy is made before the song changes, so a lack of memory refuses the whole clone.
  PendingEvents copies;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    if (e->track != source) continue;
    // Copies are held in list order, so copies[i] is the copy of the source track's i-th event,
    // which the second walk relies on.
    Event* copy = copies.add(copyEvent(e));
    if (!copy) {
      releaseSong(doc);
      return EditResult::refused("not enough memory for the copies");
    }
    copy->track = int16_t(destination);
  }
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  // The destination may lie beyond the table, which grows to include it. Its end tick becomes the
  // larger of its own and the source's.
  ensureTrackCount(doc.song, destination + 1);
  uint32_t& end = doc.song.tracks[size_t(destination)].endTick;
  end = std::max(end, doc.song.tracks[size_t(source)].endTick);
  size_t next = 0;
  // Each copy is linked right behind its original, so tick order holds. Stepping e onto the copy
  // lets the header's next() move past it.
  for (Event* e = doc.song.firstEvent; e && next < copies.size(); e = e->next()) {
    if (e->track != source) continue;
    linkEventAfter(doc.song, e, copies[next++]);
    e = e->next();  // past the copy
  }
  copies.release();
  afterEdit(doc);
  return EditResult::done();
}

EditResult sortTracks(Document& doc, const SortChoice& choice) {
  int32_t count = doc.song.trackCount;
  if (count < 3) return EditResult::nothingToDo("sorting needs at least 3 tracks");
  if (!acquireSong(doc)) return EditResult::refused(songBusyReason);
  rebuildTrackSummary(doc);
  if (!trackSummary(doc, 0)) {
    releaseSong(doc);
    return EditResult::refused("the track summaries could not be made");
  }
  // Track 0, the conductor track, never moves. Equal keys keep their old order.
  std::vector<int32_t> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  int criterion = choice.sortCriterion;
  bool descending = choice.sortDescending;
  // Sorting starts at the second element, so track 0 keeps row 0. Afterwards, order[i] is the old
  // number of the track that ends up in row i.
  std::stable_sort(order.begin() + 1, order.end(), [&](int32_t a, int32_t b) {
    return compareTracks(*trackSummary(doc, a), *trackSummary(doc, b), criterion, descending) < 0;
  });
  if (!beforeEdit(doc)) return EditResult::refused(noSnapshotReason);
  std::vector<TrackEntry> entries(static_cast<size_t>(count));
  std::vector<int16_t> newNumber(static_cast<size_t>(count));
  // newNumber inverts order. For example, order {0,3,1,2} gives newNumber {0,2,3,1}, so events of
  // old track 3 move to track 1.
  for (int32_t i = 0; i < count; i++) {
    entries[size_t(i)] = doc.song.tracks[size_t(order[size_t(i)])];
    newNumber[size_t(order[size_t(i)])] = int16_t(i);
  }
  doc.song.tracks = std::move(entries);
  for (Event* e = doc.song.firstEvent; e; e = e->next())
    if (e->track >= 0 && e->track < count) e->track = newNumber[size_t(e->track)];
  // The current track is a track, not a row: it moves with its events.
  if (doc.currentTrack >= 0 && doc.currentTrack < count)
    doc.currentTrack = newNumber[size_t(doc.currentTrack)];
  afterEdit(doc);
  return EditResult::done();
}

bool findClones(Document& doc) {
  int32_t count = doc.song.trackCount;
  if (!doc.song.firstEvent || count <= 1) return false;
  int32_t reference = limitCurrentTrack(doc);

  struct Note {
    uint32_t tick;
    int32_t key;
  };
  std::vector<Note> notes;
  for (const Event* e = doc.song.firstEvent; e; e = e->next())
    if (e->track == reference && isSoundingNoteOn(e)) notes.push_back({e->tick, e->data()[0]});
  // With fewer than two sounding notes on the reference, nothing is compared and the selection
  // marks stay as they were.
  if (notes.size() < 2) return false;

  // One walk pairs every track's sounding note-ons with the reference's, in list order.
  struct Match {
    size_t paired = 0;
    int32_t shift = 0;
    bool alike = true;
  };
  std::vector<Match> matches(static_cast<size_t>(count));
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    int32_t t = e->track;
    if (t < 0 || t >= count || t == reference || !isSoundingNoteOn(e)) continue;
    Match& m = matches[size_t(t)];
    if (!m.alike) continue;
    // A track drops out as soon as one of its notes falls on a different tick from the reference
    // note at the same position, or it has more notes. The first pair fixes the transposition:
    // reference keys 60, 64 against 67, 71 give shift 7 and still match.
    if (m.paired >= notes.size() || e->tick != notes[m.paired].tick) {
      m.alike = false;
      continue;
    }
    int32_t key = e->data()[0];
    if (m.paired == 0)
      m.shift = key - notes[0].key;
    else if (key != notes[m.paired].key + m.shift)
      m.alike = false;
    m.paired++;
  }

  for (TrackEntry& entry : doc.song.tracks) entry.flags &= ~trackSelected;
  bool found = false;
  for (int32_t t = 0; t < count; t++) {
    const Match& m = matches[size_t(t)];
    // Only a track that paired every reference note counts. Since the reference has at least two
    // notes, a track without notes never qualifies.
    if (t == reference || !m.alike || m.paired != notes.size()) continue;
    doc.song.tracks[size_t(t)].flags |= trackSelected;
    found = true;
  }
  // The reference is marked only beside a clone. True is returned even when none was found, after
  // all marks were cleared.
  if (found) doc.song.tracks[size_t(reference)].flags |= trackSelected;
  doc.hooks().documentChanged(changeSelection);
  return true;
}

bool splitByChannel(Document& doc) {
  if (!acquireSong(doc)) return false;
  rebuildTrackSummary(doc);
  const int32_t sourceTrack = limitCurrentTrack(doc);
  if (!doc.song.firstEvent || doc.song.trackCount <= 0) {
    releaseSong(doc);
    return false;
  }
  const TrackSummary* summary = trackSummary(doc, sourceTrack);
  // Without a summary, the empty one gives no name and port -1, so the new tracks get no head
  // events.
  TrackSummary source = summary ? *summary : emptyTrackSummary();

  uint32_t channelsSeen = 0;
  int32_t channels = 0;
  for (const Event* e = doc.song.firstEvent; e; e = e->next()) {
    if (e->track != sourceTrack || e->status < 0x80 || e->status >= 0xF0) continue;
    // A bitmask over the 16 channels counts the distinct channels of channel messages (0x80 to
    // 0xEF) on the source track.
    uint32_t bit = 1u << (e->status & 0x0F);
    if (!(channelsSeen & bit)) channels++;
    channelsSeen |= bit;
  }
  // The first channel met stays on the source track; each further channel gets a new track.
  int32_t newTracks = channels > 1 ? channels - 1 : 0;
  // Track numbers are 16-bit: a split that needs more tracks than that is refused whole.
  if (doc.song.trackCount + newTracks > maxTrackCount) {
    releaseSong(doc);
    return false;
  }
  // The name and port events of the new tracks, made before the song changes.
  size_t nameLength = std::strlen(source.name);
  PendingEvents heads;
  for (int32_t i = 0; i < newTracks; i++) {
    if (nameLength)
      heads.add(makeEvent(0, 0, statusMeta, metaTrackName, source.name, uint32_t(nameLength)));
    if (source.port != -1) {
      uint8_t port = uint8_t(source.port);
      heads.add(makeEvent(0, 0, statusMeta, metaPort, &port, 1));
    }
  }
  if (!beforeEdit(doc)) return false;

  int32_t trackOf[16];
  std::fill(std::begin(trackOf), std::end(trackOf), -1);
  int32_t k = -1;
  size_t nextHead = 0;
  for (Event* e = doc.song.firstEvent; e; e = e->next()) {
    if (e->track != sourceTrack || e->status < 0x80 || e->status >= 0xF0) continue;
    int c = e->status & 0x0F;
    if (trackOf[c] == -1) {
      k++;
      if (k > 0) {
        // New tracks follow the source consecutively in order of each channel's first message. For
        // example, channels 3, 0, 9 go to source, source+1 and source+2.
        int32_t at = sourceTrack + k;
        insertTracks(doc.song, at, 1);
        doc.song.tracks[size_t(at)].endTick = doc.song.tracks[size_t(sourceTrack)].endTick;
        // Name first, then the port in front of it: the new track starts with port, name.
        for (int n = 0; n < (nameLength ? 1 : 0) + (source.port != -1 ? 1 : 0); n++) {
          Event* head = heads[nextHead++];
          head->track = int16_t(at);
          linkEventAfter(doc.song, nullptr, head);
        }
      }
      trackOf[c] = sourceTrack + k;
    }
    e->track = int16_t(trackOf[c]);
  }
  heads.release();
  afterEdit(doc);
  return true;
}

bool mergeTracks(Document& doc) {
  if (countSelectedTracks(doc) <= 1 || !doc.song.firstEvent) return false;
  if (!acquireSong(doc)) return false;
  if (!beforeEdit(doc)) return false;
  int32_t count = doc.song.trackCount;
  int32_t target = 0;
  while (!isSelected(doc, target)) target++;
  for (int32_t t = target + 1; t < count; t++) {
    uint32_t& end = doc.song.tracks[size_t(target)].endTick;
    if (isSelected(doc, t)) end = std::max(end, doc.song.tracks[size_t(t)].endTick);
  }

  // Of all the merged tracks only the first port and the first name in time order remain.
  bool portKept = false;
  bool nameKept = false;
  for (Event* e = doc.song.firstEvent; e;) {
    // The successor is taken first, because removing e unlinks it.
    Event* next = e->next();
    if (isSelected(doc, e->track)) {
      bool port = e->isMeta(metaPort);
      bool name = e->isMeta(metaTrackName);
      if ((port && portKept) || (name && nameKept)) {
        removeEventKeepingCursor(doc, e);
      } else {
        e->track = int16_t(target);
        portKept = portKept || port;
        nameKept = nameKept || name;
      }
    }
    e = next;
  }
  // The emptied tracks go from the highest down, a run of neighbours at a time.
  for (int32_t t = count - 1; t > target;) {
    if (!isSelected(doc, t)) {
      t--;
      continue;
    }
    int32_t first = t;
    while (first - 1 > target && isSelected(doc, first - 1)) first--;
    deleteTracksKeepingCursor(doc, first, t - first + 1);
    t = first - 1;
  }
  doc.currentTrack = target;
  afterEdit(doc);
  return true;
}

}  // namespace duzidu
