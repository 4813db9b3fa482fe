#include "ui/notesSource.h"

#include "app/eventListCommands.h"
#include "document/appState.h"
#include "document/editBracket.h"
#include "tracks/trackSummary.h"

namespace duzidu {

const Song& NotesSource::song() const { return currentSong; }
uint32_t NotesSource::currentEvent() const { return duzidu::currentEvent; }
uint32_t NotesSource::currentTick() const { return duzidu::currentTick; }
uint32_t NotesSource::markFrom() const { return duzidu::markFrom; }
uint32_t NotesSource::markThru() const { return duzidu::markThru; }
int NotesSource::currentTrack() const { return duzidu::currentTrack; }

uint8_t NotesSource::currentChannel() const {
  rebuildTrackSummary();
  const TrackSummary* summary = trackSummary(duzidu::currentTrack);
  return summary && summary->channel >= 0 ? uint8_t(summary->channel) : 0;
}

TrackFilter NotesSource::shownTracks() const {
  if (countSelectedTracks() == 0) return {};
  TrackFilter shown(currentSong.tracks.size());
  for (size_t t = 0; t < shown.size(); ++t)
    shown[t] = (currentSong.tracks[t].flags & trackSelected) != 0;
  return shown;
}

bool NotesSource::songBusy() const { return isSongBusy(); }

void NotesSource::goToEvent(uint32_t index) const { duzidu::goToEvent(index); }

void NotesSource::editEvent(uint32_t index) const {
  duzidu::goToEvent(index);
  syncCurrentRow();
  eventListCommand(cmdEventEdit);
}

bool NotesSource::edit(const std::function<void(Song&)>& change) const {
  if (isSongBusy() || !beforeEdit()) return false;
  change(currentSong);
  afterEdit();
  return true;
}

}  // namespace duzidu
