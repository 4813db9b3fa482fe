// The undo history of a document: the steps Undo takes back and those Redo applies again, within
// a depth and a memory budget the user sets in the profile.
#pragma once

#include <cstdint>
#include <deque>

#include "document/undoStep.h"

namespace duzidu {

// Profile "VEVODUDe": "UndoMemoryMB", the memory the steps of both ways may take together (a
// whole-song step copies the song, so on a huge song 16 of them would not fit: the oldest go
// first; the newest step each way is always kept, however large), and "UndoDepth", the steps
// kept each way: 16 unless the profile says more, at most 1000.
inline constexpr int32_t defaultUndoMemoryMB = 1024;
inline constexpr int32_t defaultUndoDepth = 16;
inline constexpr int32_t maxUndoDepth = 1000;
inline constexpr const char* undoMemoryKey = "UndoMemoryMB";
inline constexpr const char* undoDepthKey = "UndoDepth";

struct UndoSettings {
  int32_t memoryMB = defaultUndoMemoryMB;  // 0 keeps only the newest step each way
  int32_t depth = defaultUndoDepth;
};

// A budget below 0 reads as the default, a depth below 16 as 16 and above 1000 as 1000.
UndoSettings loadUndoSettings();
void saveUndoSettings(const UndoSettings& settings);

struct UndoHistory {
  UndoSettings settings;
  std::deque<UndoStep> undoSteps;  // the newest first
  std::deque<UndoStep> redoSteps;  // the next to redo first

  uint64_t bytes() const;
  void clear();
  // Before a new edit's step of `incoming` bytes is built: the redo steps go (the edit starts a
  // new line of history), then the oldest undo steps until the rest and the new step fit the
  // depth and the budget. Done first, so the memory held passes the budget by no more than a
  // newest step that alone exceeds it.
  void makeRoomForEdit(uint64_t incoming);
  // After Undo or Redo moved a step from one way to the other: the oldest steps of either way go
  // (undo steps first) until both fit the depth and the budget, the newest of each way kept.
  void trim();
};

}  // namespace duzidu
