// Events made ahead of an edit, so that a lack of memory refuses the edit before the song
// changes: add throws std::bad_alloc for an event that could not be made, which the command's
// memory guard turns into a refusal. The holder frees every event it still holds when it goes:
// a refused or abandoned edit needs no clean-up of its own. Once the edit has linked them into
// the song, release().
#pragma once

#include <cstddef>
#include <vector>

#include "model/song.h"

namespace duzidu {

class PendingEvents {
 public:
  PendingEvents() = default;
  PendingEvents(const PendingEvents&) = delete;
  PendingEvents& operator=(const PendingEvents&) = delete;
  ~PendingEvents();

  // Holds the event and returns it. A null event (memory ran out) throws std::bad_alloc.
  Event* add(Event* event);

  void reserve(size_t count) { events_.reserve(count); }
  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  Event* operator[](size_t i) const { return events_[i]; }
  auto begin() const { return events_.begin(); }
  auto end() const { return events_.end(); }

  // The song owns the events now: nothing is freed.
  void release() { events_.clear(); }

 private:
  std::vector<Event*> events_;
};

}  // namespace duzidu
