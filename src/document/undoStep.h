// One step of the undo history: the song as it was on one side of an edit, whole or over the
// tick range the edit touched. Undo and Redo swap a step with the song, so the same step
// then holds the other side.
#pragma once

#include <cstdint>
#include <vector>

#include "model/eventBuffer.h"
#include "model/heldEvents.h"
#include "model/eventsInPlace.h"
#include "model/song.h"

namespace duzidu {

// What an edit tells the edit bracket it will touch. The whole song by default. A tick range
// [from, thru) promises that every event the edit adds, removes or changes lies in the range
// both before and after the change (a moved event: at its old and its new tick), and that the
// format and division stay; the track count and the track ends may change. Then only the events
// of the range are recorded, and an Undo puts back only them: an edit of a few notes in a huge
// song costs what its notes cost.
struct EditScope {
  bool wholeSong = true;
  uint32_t from = 0;
  uint32_t thru = 0;
  // The edit leaves the song sorted, timed and its index and time map current (it changes the
  // list in place, model/eventsInPlace.h): the bracket then builds no index.
  bool keepsIndex = false;
  // The edit leaves the list in order, as it found it (it sorts it at its end, or moves and adds
  // no event): the bracket then tells by the song's end alone that it holds no gap too long for
  // a file, without walking it.
  bool keepsOrder = false;

  static EditScope inOrder() {
    EditScope scope;
    scope.keepsOrder = true;
    return scope;
  }

  static EditScope ticks(uint32_t from, uint32_t thru) { return {false, from, thru}; }
  // The smallest range holding this one and [from, thru); a whole-song scope stays whole.
  EditScope& include(uint32_t tickFrom, uint32_t tickThru);
};

class UndoStep {
 public:
  UndoStep() = default;
  UndoStep(UndoStep&& other) noexcept;
  UndoStep& operator=(UndoStep&& other) noexcept;
  UndoStep(const UndoStep&) = delete;
  UndoStep& operator=(const UndoStep&) = delete;
  ~UndoStep();

  // The song as it is over `scope`; an empty step (valid() false) when the memory cannot be
  // had. `indexCurrent`: the song's index is in step with its list and may be searched. `size`:
  // what sizeOf gave for the same song and scope, or 0 to find it again.
  static UndoStep capture(const Song& song, const EditScope& scope, bool indexCurrent,
                          uint64_t size = 0);
  // The bytes capture would take.
  static uint64_t sizeOf(const Song& song, const EditScope& scope, bool indexCurrent);

  bool valid() const { return events_ != nullptr || heldAsList_; }
  bool partial() const { return !scope_.wholeSong; }
  const EditScope& scope() const { return scope_; }
  // The records: a whole song's events with its track ends as End of Track records at the
  // tail, or the range's events alone. Null while the step holds a song's list instead.
  const EventBuffer* events() const { return events_; }
  // A whole-song step that an Undo or Redo of an edit that changed the number of events left
  // holding the song's own list, taken off it whole (see swapStep). Its memory is the events'
  // blocks, two to three times what records take.
  bool heldAsList() const { return heldAsList_; }
  // The list becomes records, the form an edit's step has; false, with the step unchanged,
  // when the memory cannot be had.
  bool compact();
  uint64_t bytes() const;
  // The track ends of a partial step, one per track it had.
  const std::vector<uint32_t>& trackEnds() const { return trackEnds_; }

 private:
  friend bool putBackStep(Song& song, const UndoStep& step);
  friend bool swapStep(Song& song, UndoStep& step, bool indexCurrent, ReplacedRun* run);
  EventBuffer* events_ = nullptr;
  uint32_t records_ = 0;  // in events_
  EditScope scope_;
  std::vector<uint32_t> trackEnds_;  // of a partial step, or of the song a held list came from
  bool heldAsList_ = false;
  HeldEvents held_;
  int16_t format_ = 1;  // the held list's song's header values
  int16_t division_ = 96;
};

// The song takes the step's side over the step's scope, and the step takes the side the song
// had, so swapping again goes back. A whole-song step whose events differ from the song's in
// number or size gives the song new events made from its records and takes the song's list as
// it is (heldAsList), so that going back is a trade of lists. The song comes out sorted and
// timed; its index is kept current for a partial step when `indexCurrent` (only the run put
// back and what follows it, when the count changed, written again), else left for the caller
// to rebuild; `run`, when given, then says which run of the index changed (valid only when the
// index was kept). false, with song and step unchanged, when the memory cannot be had.
bool swapStep(Song& song, UndoStep& step, bool indexCurrent, ReplacedRun* run = nullptr);

// A song the memory guard puts back after an edit failed half way: the step's events replace
// those of its scope found anywhere in the list (the half-done edit may have left it out of
// order), the rest keeps its order. The song comes out sorted, timed and indexed. false when an
// event cannot be made: the song then holds what was put back so far.
bool putBackStep(Song& song, const UndoStep& step);

}  // namespace duzidu
