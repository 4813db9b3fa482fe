#include "tracks/trackListCommands.h"

#include "document/appState.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "document/restructure.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "tracks/trackOperations.h"
#include "tracks/trackParameters.h"
#include "tracks/trackSummary.h"

namespace duzidu {

int32_t visibleTrackRows = 0;
int32_t visibleBarCells = 0;

namespace {

int32_t trackCount() { return currentSong.trackCount; }

int32_t currentBar() { return int32_t(tickToPosition(currentSong, currentTick).bar); }

void setCurrentTrack(int32_t track) {
  if (track == currentTrack) return;
  currentTrack = track;
  viewHooks().refreshTrackList();
}

}  // namespace

int32_t limitCurrentTrack() {
  int32_t count = trackCount();
  if (count <= 0 || currentTrack < 0)
    currentTrack = 0;
  else if (currentTrack >= count)
    currentTrack = count - 1;
  return currentTrack;
}

bool insertTrack() {
  if (trackCount() >= maxTrackCount) return false;  // one more would not have a number
  int32_t at = limitCurrentTrack();
  if (!acquireSong()) return false;
  if (!beforeEdit()) return false;
  insertTracks(currentSong, at, 1);
  afterEdit();
  return true;
}

bool deleteTrack() {
  if (trackCount() <= 0) return false;
  int32_t track = limitCurrentTrack();
  if (!acquireSong()) return false;
  if (!beforeEdit()) return false;
  deleteTracksKeepingCursor(currentSong, track, 1);
  afterEdit();
  return true;
}

void toggleTrackSelection() {
  if (trackCount() <= 0) return;
  currentSong.tracks[limitCurrentTrack()].flags ^= trackSelected;
  refreshListViews();
}

void selectAllTracks() {
  for (TrackEntry& entry : currentSong.tracks) entry.flags |= trackSelected;
  refreshListViews();
}

void deselectAllTracks() {
  for (TrackEntry& entry : currentSong.tracks) entry.flags &= ~trackSelected;
  refreshListViews();
}

void toggleTrackMute() {
  if (trackCount() <= 0) return;
  pausePlaybackForChange();
  TrackEntry& entry = currentSong.tracks[limitCurrentTrack()];
  entry.muted = entry.muted ? 0 : 1;
  resumePlaybackAfterChange();
}

void soloTrack() {
  if (trackCount() <= 0) return;
  int32_t current = limitCurrentTrack();
  pausePlaybackForChange();
  for (int32_t t = 1; t < trackCount(); t++) currentSong.tracks[t].muted = t == current ? 0 : 1;
  // Track 0 is muted in every case, also when it is current: it is the conductor track, and
  // its tempo changes are already in every event's real time.
  currentSong.tracks[0].muted = 1;
  resumePlaybackAfterChange();
}

void unsoloTrack() {
  if (trackCount() <= 0) return;
  pausePlaybackForChange();
  for (TrackEntry& entry : currentSong.tracks) entry.muted = 0;
  resumePlaybackAfterChange();
}

void previousTrack() {
  int32_t current = limitCurrentTrack();
  if (current > 0) setCurrentTrack(current - 1);
}

void nextTrack() {
  int32_t current = limitCurrentTrack();
  if (trackCount() > 0 && current < trackCount() - 1) setCurrentTrack(current + 1);
}

void trackPageUp() {
  int32_t current = limitCurrentTrack();
  int32_t page = visibleTrackRows > 0 ? visibleTrackRows : 1;
  if (current > 0) setCurrentTrack(current > page ? current - page : 0);
}

void trackPageDown() {
  int32_t current = limitCurrentTrack();
  int32_t page = visibleTrackRows > 0 ? visibleTrackRows : 1;
  int32_t last = trackCount() - 1;
  if (trackCount() > 0 && current < last)
    setCurrentTrack(current + page < last ? current + page : last);
}

void firstTrack() {
  currentTrack = 0;
  viewHooks().refreshTrackList();
}

void lastTrack() {
  if (trackCount() > 0) currentTrack = trackCount() - 1;
  viewHooks().refreshTrackList();
}

void trackSliderTo(int32_t p) {
  if (trackCount() <= 0 || p <= 0) return;
  currentTrack = p - 1 < trackCount() - 1 ? p - 1 : trackCount() - 1;
  viewHooks().refreshTrackList();
}

void goToBarStart(int32_t bar) {
  if (bar < 0) bar = 0;
  uint32_t tick = positionToTick(currentSong, {uint32_t(bar), 0, 0});
  // No further than the bar of the last tick a song can hold.
  if (tick > lastSongTick)
    tick = positionToTick(currentSong, {tickToPosition(currentSong, lastSongTick).bar, 0, 0});
  goToTick(tick);
}

void trackListPreviousBar() {
  int32_t k = currentBar();
  goToBarStart(k > 0 ? k - 1 : 0);
}

void trackListNextBar() { goToBarStart(currentBar() + 1); }

void barPageLeft() {
  int32_t k = currentBar();
  goToBarStart(k > visibleBarCells ? k - visibleBarCells : 0);
}

void barPageRight() { goToBarStart(currentBar() + visibleBarCells); }

void barSliderTo(int32_t p) {
  if (!currentSong.lastEvent || p <= 0) return;
  int32_t lastBar = int32_t(tickToPosition(currentSong, currentSong.lastEvent->tick).bar);
  goToBarStart(p - 1 < lastBar ? p - 1 : lastBar);
}

std::vector<TrackMenuState> trackMenuStates() {
  bool busy = isSongBusy();
  int32_t count = trackCount();
  std::vector<TrackMenuState> states = {
      {cmdTrackInsert, !busy},
      {cmdTrackEdit, !busy && count > 0},
      {cmdTrackDelete, !busy && count > 0},
      {cmdTrackSplit, !busy && count > 0},
      {cmdTrackMerge, !busy && countSelectedTracks() > 1},
      {cmdTrackSort, !busy && count > 2},
      {cmdTrackToggleSelect, count > 0},
      {cmdTrackSelectAll, count > 0},
      {cmdTrackDeselectAll, count > 0},
      {cmdTrackFindClones, count > 1},
      {cmdTrackToggleMute, count > 0},
      {cmdTrackSolo, count > 0},
      {cmdTrackUnsolo, count > 0},
  };
  if (!busy) states.push_back({cmdTrackClone, count > 0});
  return states;
}

namespace {

// For the message when memory runs out in the command.
const char* trackListCommandName(int commandId) {
  switch (commandId) {
    case cmdTrackDelete: return "Delete Track";
    case cmdTrackInsert: return "Insert Track";
    case cmdTrackEdit: return "Track Parameters";
    case cmdTrackClone: return "Clone Track";
    case cmdTrackSort: return "Sort Tracks";
    case cmdTrackSplit: return "Split by Channel";
    case cmdTrackMerge: return "Merge Tracks";
    case cmdTrackFindClones: return "Find Clones";
    default: return "the track list";
  }
}

void runTrackListCommand(int commandId) {
  // Commands read the summary; the window would have rebuilt it before handling the message.
  rebuildTrackSummary();
  switch (commandId) {
    case cmdTrackDelete: deleteTrack(); break;
    case cmdTrackInsert: insertTrack(); break;
    case cmdTrackEdit: editTrackParameters(); break;
    case cmdTrackToggleSelect: toggleTrackSelection(); break;
    case cmdTrackSelectAll: selectAllTracks(); break;
    case cmdTrackDeselectAll: deselectAllTracks(); break;
    case cmdTrackToggleMute: toggleTrackMute(); break;
    case cmdTrackSolo: soloTrack(); break;
    case cmdTrackUnsolo: unsoloTrack(); break;
    case cmdTrackClone: cloneTrack(); break;
    case cmdTrackSort: sortTracks(); break;
    case cmdTrackFindClones: findClones(); break;
    case cmdTrackSplit: splitByChannel(); break;
    case cmdTrackMerge: mergeTracks(); break;
    default: break;
  }
}

}  // namespace

void trackListCommand(int commandId) {
  runGuarded(trackListCommandName(commandId), [commandId] { runTrackListCommand(commandId); });
}

}  // namespace duzidu
