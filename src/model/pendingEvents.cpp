#include "model/pendingEvents.h"

namespace duzidu {

PendingEvents::~PendingEvents() {
  for (Event* event : events_) freeEvent(event);
}

Event* PendingEvents::add(Event* event) {
  if (event)
    events_.push_back(event);
  else
    failed_ = true;
  return event;
}

}  // namespace duzidu
