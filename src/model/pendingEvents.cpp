/*
 * Owns events made ahead of an edit and frees each one still held at destruction; release()
 * empties it first.
 */
#include "model/pendingEvents.h"

#include <new>

namespace duzidu {

PendingEvents::~PendingEvents() {
  for (Event* event : events_) freeEvent(event);
}

Event* PendingEvents::add(Event* event) {
  if (!event) throw std::bad_alloc();
  try {
    events_.push_back(event);
  } catch (const std::bad_alloc&) {
    // The vector could not hold it, so no one else would free it.
    freeEvent(event);
    throw;
  }
  return event;
}

}  // namespace duzidu
