// What a command works on and what it answers: the marked range of the selected tracks, and done,
// refused with its reason, or nothing to do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/document.h"
#include "events/eventFilter.h"

namespace duzidu {

// A span of ticks [from, thru) of some tracks. A span with from >= thru is the whole song; no
// tracks listed means every track. With a filter, only the events it passes.
struct Range {
  uint32_t from = 0;
  uint32_t thru = 0;
  std::vector<bool> tracks;  // by track number: true for a track the range holds
  std::optional<EventFilter> filter;

  bool wholeSong() const { return from >= thru; }
  bool holdsTick(uint32_t tick) const { return wholeSong() || (from <= tick && tick < thru); }
  bool holdsTrack(int track) const;
  bool passes(const Event& event) const { return !filter || filter->passes(event); }
  bool holds(const Event& event) const {
    return holdsTrack(event.track) && holdsTick(event.tick) && passes(event);
  }
};

// The document's marks and its selected tracks, as the menu commands take them, and the event
// list's filter while edits touch only what it shows.
Range markedRange(const Document& doc);

struct EditResult {
  enum class Outcome { Done, Refused, NothingToDo };
  Outcome outcome = Outcome::Done;
  std::string reason;  // why it was refused or had nothing to do; empty when done

  static EditResult done() { return {}; }
  static EditResult refused(std::string why) { return {Outcome::Refused, std::move(why)}; }
  static EditResult nothingToDo(std::string why) { return {Outcome::NothingToDo, std::move(why)}; }
  bool isDone() const { return outcome == Outcome::Done; }
};

// The reasons more than one command gives.
inline constexpr const char* songBusyReason = "the song is busy";
inline constexpr const char* noEventsReason = "the song has no events";
// A refusal whose edit bracket could not take its undo snapshot: the memory guard has said why.
inline constexpr const char* noSnapshotReason = "not enough memory for the undo snapshot";

}  // namespace duzidu
