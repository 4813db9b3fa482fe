// Per-track summaries and the bars grid of the track list, rebuilt lazily after changes.
#pragma once

#include <cstdint>

#include "document/document.h"
#include "model/song.h"

namespace duzidu {

// What the track list shows of one track: values taken from events of its stream, with the
// events they came from. -1 (or a null event) means not present.
struct TrackSummary {
  int32_t hasNotes;
  char name[256];
  Event* nameEvent;
  int32_t port;
  Event* portEvent;
  int32_t channel;
  int32_t bank;
  Event* bankEvent;
  int32_t patch;
  Event* patchEvent;
  int32_t volume;
  Event* volumeEvent;
  int32_t pan;
  Event* panEvent;
  int32_t lastBar;  // 0-based bar of the track's last event
  int32_t pitch;    // key of the first note event
};

// A summary with every value absent.
TrackSummary emptyTrackSummary();

// Bits of a bars grid cell: the classes of events a track has in a bar.
enum BarBits : uint32_t {
  BarNotes = 1,     // 0x80-0xAF
  BarControls = 2,  // 0xB0-0xEF
  BarOther = 4,     // 0xF0-0xFF
};

// Called by every completed change: the summary is rebuilt before it is next read.
void markTrackSummaryStale(Document& doc);
bool trackSummaryStale(Document& doc);

// Rebuilds both arrays from the document's song when they are stale; otherwise returns at once.
void rebuildTrackSummary(Document& doc);
// Frees both arrays; they are built again on the next rebuild.
void freeTrackSummary(Document& doc);

// Null when the track has no summary (no such track, or no tracks at all).
const TrackSummary* trackSummary(Document& doc, int track);
// Number of bars the grid covers; 0 when there is no grid.
int32_t barCount(Document& doc);
// 0 outside the grid.
uint32_t barsGridCell(Document& doc, int bar, int track);
// "C", "O", "N" or "-" for a cell, by precedence of controls over other over notes.
char barLetter(uint32_t cell);

// Sort orderings of tracks by their summaries, in the order the Sort dialog lists them.
enum SortCriterion : int32_t {
  SortPortChannel = 0,
  SortChannelPort = 1,
  SortName = 2,
  SortPitch = 3,
};
inline constexpr int sortCriterionCount = 4;
extern const char* const sortCriterionNames[sortCriterionCount];

// Negative when a goes first, positive when b does, 0 when equal. An unknown criterion
// compares everything equal.
int compareTracks(const TrackSummary& a, const TrackSummary& b, int criterion, bool descending);

}  // namespace duzidu
