// Operations on whole tracks: Clone, Sort, Find clones, Split by channel and Merge.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
namespace duzidu {

// The track Clone, Split by channel and the Track Parameters dialog work on; fixed while the
// operation runs.
extern int32_t sourceTrack;

// The Sort Tracks dialog's choices, kept from one Sort to the next; its Ok stores them.
extern int32_t sortCriterion;
extern int32_t sortDescending;

// The Clone Track dialog's entry text; its Ok stores what the entry field holds.
extern std::string cloneDestinationText;

// The list the Clone Track dialog offers on opening: every track without events, then the
// number of the track after the last. The dialog puts the first item in its entry field.
std::vector<int32_t> cloneDestinationChoices(Document& doc);
// The destination typed: its leading decimal number (at most 15 characters read; blanks and a
// sign allowed; 0 when it starts with no number). -1 when negative or above highestTrack:
// refused like Cancel.
int32_t parseCloneDestination(const std::string& text);

// The commands, each with its dialog through runDialog and its edit bracket. Each returns true
// when it did its work, false when it was cancelled or refused (nothing changed).
bool cloneTrack(Document& doc);
bool sortTracks(Document& doc);
// Changes only selection marks.
bool findClones(Document& doc);
bool splitByChannel(Document& doc);
bool mergeTracks(Document& doc);

}  // namespace duzidu
