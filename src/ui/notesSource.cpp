/*
 * Forwards the Notes window's reads and edits to the Document it was built on. The getters return
 * the document's fields directly; currentChannel rebuilds the track summary before reading from
 * it. edit runs a change of the song between beforeEdit and afterEdit, so the change is undone
 * like every other edit.
 */
#include "ui/notesSource.h"

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "tracks/trackSummary.h"
#include "ui/eventEditing.h"

namespace duzidu {

const Song& NotesSource::song() const { return doc_.song; }
uint32_t NotesSource::currentEvent() const { return doc_.currentEvent; }
uint32_t NotesSource::currentTick() const { return doc_.currentTick; }
uint32_t NotesSource::markFrom() const { return doc_.markFrom; }
uint32_t NotesSource::markThru() const { return doc_.markThru; }
int NotesSource::currentTrack() const { return doc_.currentTrack; }

uint8_t NotesSource::currentChannel() const {
  // Rebuilt before the read, so the channel reflects the song as it is now.
  rebuildTrackSummary(doc_);
  const TrackSummary* summary = trackSummary(doc_, doc_.currentTrack);
  // Without a summary, or without a channel on the track, the stored channel is 0.
  return summary && summary->channel >= 0 ? uint8_t(summary->channel) : 0;
}

TrackFilter NotesSource::shownTracks() const {
  // With no track selected the empty filter is returned, which shows every track.
  if (countSelectedTracks(doc_) == 0) return {};
  TrackFilter shown(doc_.song.tracks.size());
  for (size_t t = 0; t < shown.size(); ++t)
    shown[t] = (doc_.song.tracks[t].flags & trackSelected) != 0;
  return shown;
}

bool NotesSource::songBusy() const { return isSongBusy(doc_); }

const SongChanges& NotesSource::changes() const { return doc_.changes; }

void NotesSource::goToEvent(uint32_t index) const { duzidu::goToEvent(doc_, index); }

void NotesSource::editEvent(QWidget* parent, uint32_t index) const {
  duzidu::goToEvent(doc_, index);
  syncCurrentRow(doc_);
  editCurrentEvent(parent, doc_);
}

bool NotesSource::edit(const std::function<void(Song&)>& change, const EditScope& scope,
                       bool* stood) const {
  // Cleared first so that a refused edit reports false.
  if (stood) *stood = false;
  // When the song is busy or beforeEdit refuses, the change never runs.
  if (isSongBusy(doc_) || !beforeEdit(doc_, scope)) return false;
  change(doc_.song);
  const bool kept = afterEdit(doc_);
  if (stood) *stood = kept;
  return true;
}

}  // namespace duzidu
