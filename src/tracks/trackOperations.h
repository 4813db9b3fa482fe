// Operations on whole tracks: Clone, Sort, Find clones, Split by channel and Merge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/editResult.h"

namespace duzidu {

// The Sort Tracks dialog's choices, kept by its window from one Sort to the next.
struct SortChoice {
  int32_t sortCriterion = 0;  // a sortCriterion... value of tracks/trackSummary.h
  bool sortDescending = false;
};

// The list the Clone Track dialog offers on opening: every track without events, then the
// number of the track after the last. The dialog puts the first item in its entry field.
std::vector<int32_t> cloneDestinationChoices(Document& doc);
// The destination typed: its leading decimal number (at most 15 characters read; blanks and a
// sign allowed; 0 when it starts with no number). -1 when negative or above highestTrack:
// refused like Cancel.
int32_t parseCloneDestination(const std::string& text);

// Copies every event of track `source` to track `destination` (made when missing), each copy
// right behind its original. Refused when either is no track, they are the same, the song is busy
// or memory runs out; nothing to do in a song without events.
EditResult cloneTrack(Document& doc, int32_t source, int32_t destination);
// Puts tracks 1 and up in the order of their summaries; track 0 stays. Nothing to do with fewer
// than 3 tracks; refused when the song is busy.
EditResult sortTracks(Document& doc, const SortChoice& choice);

// The commands below work on the current track and return true when they did their work, false
// when refused (nothing changed). Find clones changes only selection marks.
bool findClones(Document& doc);
bool splitByChannel(Document& doc);
bool mergeTracks(Document& doc);

}  // namespace duzidu
