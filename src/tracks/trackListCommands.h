// The track list's commands that need no window: insert and delete a track, selection and mute,
// moves of the current track and of the position by bars, and the states of the track menu.
#pragma once

#include <cstdint>
#include <vector>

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
extern int32_t visibleTrackRows;
extern int32_t visibleBarCells;

// currentTrack limited to the song's tracks (0 without tracks), stored back and returned.
int32_t limitCurrentTrack();

// Runs a command of the track list's menu; other ids do nothing.
void trackListCommand(int commandId);

// true when the track was inserted or deleted.
bool insertTrack();
bool deleteTrack();
void toggleTrackSelection();
void selectAllTracks();
void deselectAllTracks();
void toggleTrackMute();
void soloTrack();
void unsoloTrack();

// Moves of the current track; each refreshes the track list when it changes something.
void previousTrack();
void nextTrack();
void trackPageUp();
void trackPageDown();
void firstTrack();
void lastTrack();
// The vertical slider at position p (counted from 1).
void trackSliderTo(int32_t p);

// Moves of the current position to the start of a bar, relative to the current bar.
void trackListPreviousBar();
void trackListNextBar();
void barPageLeft();
void barPageRight();
// The horizontal slider at position p (counted from 1); at most the bar of the last event.
void barSliderTo(int32_t p);
// The start of bar b (0-based) through goToTick.
void goToBarStart(int32_t bar);

struct TrackMenuState {
  int commandId;
  bool enabled;
};
// The states of the track menu's items now. Clone is left out while the song is busy: its state
// is kept as it was.
std::vector<TrackMenuState> trackMenuStates();

}  // namespace duzidu
