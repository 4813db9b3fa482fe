// The track list's commands that need no window: insert and delete a track, selection and mute,
// moves of the current track and of the position by bars, and the states of the track menu.
#pragma once

#include <cstdint>
#include <vector>

#include "document/document.h"
namespace duzidu {

inline constexpr int cmdTrackDelete = 330;
inline constexpr int cmdTrackInsert = 331;
inline constexpr int cmdTrackEdit = 332;
inline constexpr int cmdTrackToggleSelect = 334;
inline constexpr int cmdTrackSelectAll = 335;
inline constexpr int cmdTrackDeselectAll = 336;
inline constexpr int cmdTrackToggleMute = 337;
inline constexpr int cmdTrackSolo = 338;
inline constexpr int cmdTrackUnsolo = 339;
inline constexpr int cmdTrackClone = 353;
inline constexpr int cmdTrackSort = 354;
inline constexpr int cmdTrackFindClones = 355;
inline constexpr int cmdTrackSplit = 356;
inline constexpr int cmdTrackMerge = 357;

// Page sizes as the last paint of the track list found them (0 before any paint).
// currentTrack limited to the song's tracks (0 without tracks), stored back and returned.
int32_t limitCurrentTrack(Document& doc);

// Runs a command of the track list's menu but Edit, Clone and Sort, whose dialogs the window runs;
// other ids do nothing.
void trackListCommand(Document& doc, int commandId);

// true when the track was inserted or deleted.
bool insertTrack(Document& doc);
bool deleteTrack(Document& doc);
void toggleTrackSelection(Document& doc);
void selectAllTracks(Document& doc);
void deselectAllTracks(Document& doc);
void toggleTrackMute(Document& doc);
void soloTrack(Document& doc);
void unsoloTrack(Document& doc);

// Moves of the current track; each refreshes the track list when it changes something.
void previousTrack(Document& doc);
void nextTrack(Document& doc);
void trackPageUp(Document& doc);
void trackPageDown(Document& doc);
void firstTrack(Document& doc);
void lastTrack(Document& doc);
// The vertical slider at position p (counted from 1).
void trackSliderTo(Document& doc, int32_t p);

// Moves of the current position to the start of a bar, relative to the current bar.
void trackListPreviousBar(Document& doc);
void trackListNextBar(Document& doc);
void barPageLeft(Document& doc);
void barPageRight(Document& doc);
// The horizontal slider at position p (counted from 1); at most the bar of the last event.
void barSliderTo(Document& doc, int32_t p);
// The start of bar b (0-based) through goToTick.
void goToBarStart(Document& doc, int32_t bar);

struct TrackMenuState {
  int commandId;
  bool enabled;
};
// The states of the track menu's items now. Clone is left out while the song is busy: its state
// is kept as it was.
std::vector<TrackMenuState> trackMenuStates(Document& doc);

}  // namespace duzidu
