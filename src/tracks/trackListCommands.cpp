/*
 * Carries out the track list's commands on a Document: the current track index is clamped by
 * limitCurrentTrack before any command uses it, so a stale index never reaches the track array.
 * Structural edits run acquireSong, then beforeEdit, then the edit, then afterEdit, and stop
 * before touching the song if either of the first two fails. Mute changes sit between pausing and
 * resuming playback. Selection changes and moves of the current track tell the views through the
 * document's hooks. trackListCommand rebuilds the track summary and then dispatches inside
 * runGuarded, which is given the command's name.
 */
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

namespace {

int32_t trackCount(Document& doc) { return doc.song.trackCount; }

int32_t currentBar(Document& doc) { return int32_t(tickToPosition(doc.song, doc.currentTick).bar); }

// Notifies the views only when the index really changes, so a move that ends where it started
// sends no change.
void setCurrentTrack(Document& doc, int32_t track) {
  if (track == doc.currentTrack) return;
  doc.currentTrack = track;
  doc.hooks().documentChanged(changeTrackList);
}

}  // namespace

// Clamps into 0 to count-1 and writes the result back; with 5 tracks, a current track of 9 becomes
// 4 and -2 becomes 0. With no tracks it becomes 0.
int32_t limitCurrentTrack(Document& doc) {
  int32_t count = trackCount(doc);
  if (count <= 0 || doc.currentTrack < 0)
    doc.currentTrack = 0;
  else if (doc.currentTrack >= count)
    doc.currentTrack = count - 1;
  return doc.currentTrack;
}

bool insertTrack(Document& doc) {
  if (trackCount(doc) >= maxTrackCount) return false;  // one more would not have a number
  int32_t at = limitCurrentTrack(doc);
  // The new track goes at the clamped current index. Both steps before the edit must succeed
  // before the song is changed, and afterEdit runs only after beforeEdit has succeeded.
  if (!acquireSong(doc)) return false;
  if (!beforeEdit(doc)) return false;
  insertTracks(doc.song, at, 1);
  afterEdit(doc);
  return true;
}

bool deleteTrack(Document& doc) {
  if (trackCount(doc) <= 0) return false;
  // Returns false with the song unchanged when there are no tracks or either step before the edit
  // fails.
  int32_t track = limitCurrentTrack(doc);
  if (!acquireSong(doc)) return false;
  if (!beforeEdit(doc)) return false;
  deleteTracksKeepingCursor(doc, track, 1);
  afterEdit(doc);
  return true;
}

void toggleTrackSelection(Document& doc) {
  if (trackCount(doc) <= 0) return;
  // Only the selection bit of the current row flips; the row's other flag bits keep their values.
  doc.song.tracks[limitCurrentTrack(doc)].flags ^= trackSelected;
  doc.hooks().documentChanged(changeSelection);
}

void selectAllTracks(Document& doc) {
  for (TrackEntry& entry : doc.song.tracks) entry.flags |= trackSelected;
  doc.hooks().documentChanged(changeSelection);
}

void deselectAllTracks(Document& doc) {
  for (TrackEntry& entry : doc.song.tracks) entry.flags &= ~trackSelected;
  doc.hooks().documentChanged(changeSelection);
}

void toggleTrackMute(Document& doc) {
  if (trackCount(doc) <= 0) return;
  pausePlaybackForChange(doc);
  TrackEntry& entry = doc.song.tracks[limitCurrentTrack(doc)];
  entry.muted = entry.muted ? 0 : 1;
  resumePlaybackAfterChange(doc);
}

void soloTrack(Document& doc) {
  if (trackCount(doc) <= 0) return;
  int32_t current = limitCurrentTrack(doc);
  pausePlaybackForChange(doc);
  // Tracks from 1 on are all muted except the current one; with 4 tracks and track 2 current,
  // tracks 1 and 3 are muted and track 2 plays.
  for (int32_t t = 1; t < trackCount(doc); t++) doc.song.tracks[t].muted = t == current ? 0 : 1;
  // Track 0 is muted in every case, also when it is current: it is the conductor track, and
  // its tempo changes are already in every event's real time.
  doc.song.tracks[0].muted = 1;
  resumePlaybackAfterChange(doc);
}

void unsoloTrack(Document& doc) {
  if (trackCount(doc) <= 0) return;
  pausePlaybackForChange(doc);
  for (TrackEntry& entry : doc.song.tracks) entry.muted = 0;
  resumePlaybackAfterChange(doc);
}

void previousTrack(Document& doc) {
  int32_t current = limitCurrentTrack(doc);
  if (current > 0) setCurrentTrack(doc, current - 1);
}

void nextTrack(Document& doc) {
  int32_t current = limitCurrentTrack(doc);
  if (trackCount(doc) > 0 && current < trackCount(doc) - 1) setCurrentTrack(doc, current + 1);
}

void trackPageUp(Document& doc) {
  int32_t current = limitCurrentTrack(doc);
  // A page is the number of rows shown at the last paint, or 1 before any paint; from track 7 with
  // 5 rows the move goes to 2, and from track 3 it goes to 0.
  int32_t page = doc.visibleTrackRows > 0 ? doc.visibleTrackRows : 1;
  if (current > 0) setCurrentTrack(doc, current > page ? current - page : 0);
}

void trackPageDown(Document& doc) {
  int32_t current = limitCurrentTrack(doc);
  int32_t page = doc.visibleTrackRows > 0 ? doc.visibleTrackRows : 1;
  // With 10 tracks, current track 6 and a page of 5, 11 passes the last track 9, so the move stops
  // at 9.
  int32_t last = trackCount(doc) - 1;
  if (trackCount(doc) > 0 && current < last)
    setCurrentTrack(doc, current + page < last ? current + page : last);
}

void firstTrack(Document& doc) {
  // Unlike the other moves, this sets the index without limitCurrentTrack and notifies even when
  // track 0 was already current.
  doc.currentTrack = 0;
  doc.hooks().documentChanged(changeTrackList);
}

void lastTrack(Document& doc) {
  if (trackCount(doc) > 0) doc.currentTrack = trackCount(doc) - 1;
  doc.hooks().documentChanged(changeTrackList);
}

void trackSliderTo(Document& doc, int32_t p) {
  if (trackCount(doc) <= 0 || p <= 0) return;
  // Slider position p shows track p-1, held at the last track; p of 12 with 8 tracks selects track
  // 7.
  doc.currentTrack = p - 1 < trackCount(doc) - 1 ? p - 1 : trackCount(doc) - 1;
  doc.hooks().documentChanged(changeTrackList);
}

void goToBarStart(Document& doc, int32_t bar) {
  // A negative bar would turn into a huge unsigned bar number, so it is raised to 0 first.
  if (bar < 0) bar = 0;
  uint32_t tick = positionToTick(doc.song, {uint32_t(bar), 0, 0});
  // No further than the bar of the last tick a song can hold.
  if (tick > lastSongTick)
    tick = positionToTick(doc.song, {tickToPosition(doc.song, lastSongTick).bar, 0, 0});
  goToTick(doc, tick);
}

void trackListPreviousBar(Document& doc) {
  int32_t k = currentBar(doc);
  goToBarStart(doc, k > 0 ? k - 1 : 0);
}

void trackListNextBar(Document& doc) { goToBarStart(doc, currentBar(doc) + 1); }

void barPageLeft(Document& doc) {
  int32_t k = currentBar(doc);
  // Never goes before bar 0: from bar 3 with 8 bar cells shown the move goes to bar 0.
  goToBarStart(doc, k > doc.visibleBarCells ? k - doc.visibleBarCells : 0);
}

// No upper check is made here; goToBarStart holds the target to the last bar a song can hold.
void barPageRight(Document& doc) { goToBarStart(doc, currentBar(doc) + doc.visibleBarCells); }

void barSliderTo(Document& doc, int32_t p) {
  // Without any event there is no last bar to bound the slider by, so nothing moves.
  if (!doc.song.lastEvent || p <= 0) return;
  int32_t lastBar = int32_t(tickToPosition(doc.song, doc.song.lastEvent->tick).bar);
  goToBarStart(doc, p - 1 < lastBar ? p - 1 : lastBar);
}

// Commands that restructure the song are disabled while it is busy; Merge needs at least two
// selected tracks, Sort more than two tracks and Find Clones more than one.
std::vector<TrackMenuState> trackMenuStates(Document& doc) {
  bool busy = isSongBusy(doc);
  int32_t count = trackCount(doc);
  std::vector<TrackMenuState> states = {
      {cmdTrackInsert, !busy},
      {cmdTrackEdit, !busy && count > 0},
      {cmdTrackDelete, !busy && count > 0},
      {cmdTrackSplit, !busy && count > 0},
      {cmdTrackMerge, !busy && countSelectedTracks(doc) > 1},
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
    case cmdTrackSplit: return "Split by Channel";
    case cmdTrackMerge: return "Merge Tracks";
    case cmdTrackFindClones: return "Find Clones";
    default: return "the track list";
  }
}

void runTrackListCommand(Document& doc, int commandId) {
  // Commands read the summary; the window would have rebuilt it before handling the message.
  rebuildTrackSummary(doc);
  switch (commandId) {
    case cmdTrackDelete: deleteTrack(doc); break;
    case cmdTrackInsert: insertTrack(doc); break;
    case cmdTrackToggleSelect: toggleTrackSelection(doc); break;
    case cmdTrackSelectAll: selectAllTracks(doc); break;
    case cmdTrackDeselectAll: deselectAllTracks(doc); break;
    case cmdTrackToggleMute: toggleTrackMute(doc); break;
    case cmdTrackSolo: soloTrack(doc); break;
    case cmdTrackUnsolo: unsoloTrack(doc); break;
    case cmdTrackFindClones: findClones(doc); break;
    case cmdTrackSplit: splitByChannel(doc); break;
    case cmdTrackMerge: mergeTracks(doc); break;
    default: break;
  }
}

}  // namespace

void trackListCommand(Document& doc, int commandId) {
  runGuarded(doc, trackListCommandName(commandId),
             [&doc, commandId] { runTrackListCommand(doc, commandId); });
}

}  // namespace duzidu
