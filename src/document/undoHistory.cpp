/*
 * Reads and writes the undo depth and memory budget in the profile, and holds both step deques
 * within them. makeRoomForEdit runs before a new step is captured: it drops the redo steps,
 * compacts list-held steps oldest first, then keeps the newest undo steps that fit beside the
 * incoming one. trim runs after Undo or Redo moves a step across.
 */
#include "document/undoHistory.h"

#include <algorithm>

#include "platform/profile.h"

namespace duzidu {

UndoSettings loadUndoSettings() {
  UndoSettings settings;
  int value = defaultUndoMemoryMB;
  readProfileInt(profileAppEditor, undoMemoryKey, value);
  settings.memoryMB = value < 0 ? defaultUndoMemoryMB : value;
  value = defaultUndoDepth;
  readProfileInt(profileAppEditor, undoDepthKey, value);
  // The depth is clamped up to the default: a stored 5 reads as 16, and 2000 as 1000.
  settings.depth = std::clamp(value, defaultUndoDepth, maxUndoDepth);
  return settings;
}

void saveUndoSettings(const UndoSettings& settings) {
  writeProfileInt(profileAppEditor, undoMemoryKey, settings.memoryMB);
  writeProfileInt(profileAppEditor, undoDepthKey, settings.depth);
}

namespace {

uint64_t budgetBytes(const UndoSettings& settings) {
  // Shifting by 20 turns megabytes into bytes: 1024 MB is 2^30.
  return static_cast<uint64_t>(settings.memoryMB < 0 ? defaultUndoMemoryMB : settings.memoryMB)
         << 20;
}

size_t depthOf(const UndoSettings& settings) {
  return static_cast<size_t>(std::clamp(settings.depth, 1, maxUndoDepth));
}

uint64_t stepBytes(const std::deque<UndoStep>& steps) {
  uint64_t total = 0;
  for (const UndoStep& step : steps) total += step.bytes();
  return total;
}

// A step held as a song's list takes two to three times the memory of its records: over the
// budget such steps become records, the oldest first, before any step goes.
void compactOverBudget(std::deque<UndoStep>& steps, uint64_t& total, uint64_t budget) {
  // Steps are held newest first, so walking from rbegin compacts the oldest first; a failed
  // compact leaves the total unchanged.
  for (auto step = steps.rbegin(); step != steps.rend() && total > budget; ++step) {
    if (!step->heldAsList()) continue;
    const uint64_t before = step->bytes();
    if (step->compact()) total = total - before + step->bytes();
  }
}

}  // namespace

uint64_t UndoHistory::bytes() const { return stepBytes(undoSteps) + stepBytes(redoSteps); }

void UndoHistory::clear() {
  undoSteps.clear();
  redoSteps.clear();
}

void UndoHistory::makeRoomForEdit(uint64_t incoming) {
  redoSteps.clear();
  const uint64_t budget = budgetBytes(settings);
  const size_t depth = depthOf(settings);
  uint64_t held = incoming + stepBytes(undoSteps);
  compactOverBudget(undoSteps, held, budget);
  uint64_t total = incoming;
  size_t keep = 0;
  // keep + 1 < depth leaves room for the incoming step: with depth 16, at most 15 old steps stay.
  // The walk stops at the first step that would pass the budget, so every older step goes as well.
  while (keep + 1 < depth && keep < undoSteps.size() &&
         total + undoSteps[keep].bytes() <= budget)
    total += undoSteps[keep++].bytes();
  undoSteps.resize(keep);
}

void UndoHistory::trim() {
  const size_t depth = depthOf(settings);
  if (undoSteps.size() > depth) undoSteps.resize(depth);
  if (redoSteps.size() > depth) redoSteps.resize(depth);
  const uint64_t budget = budgetBytes(settings);
  uint64_t total = bytes();
  compactOverBudget(undoSteps, total, budget);
  compactOverBudget(redoSteps, total, budget);
  // The size() > 1 guard keeps the newest step of each way even when it alone passes the budget;
  // undo steps are cut before redo steps.
  while (total > budget && undoSteps.size() > 1) {
    total -= undoSteps.back().bytes();
    undoSteps.pop_back();
  }
  while (total > budget && redoSteps.size() > 1) {
    total -= redoSteps.back().bytes();
    redoSteps.pop_back();
  }
}

}  // namespace duzidu
