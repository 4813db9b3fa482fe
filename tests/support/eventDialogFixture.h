// Helpers of the Event dialog tests: events outside any song, and types by their list text.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "events/eventDialog.h"
#include "model/song.h"

namespace duzidu::test {

inline int typeNamed(const char* text) {
  int type = eventTypeByText(text);
  EXPECT_GE(type, 0) << text;
  return type;
}

// An unlinked event with the given status, meta type and data.
struct LooseEvent {
  LooseEvent(uint8_t status, uint8_t meta, const std::vector<uint8_t>& data) {
    e = newEvent(static_cast<uint32_t>(data.size()));
    *e = Event{};
    e->length = static_cast<uint32_t>(data.size());
    e->status = status;
    e->metaType = meta;
    for (size_t i = 0; i < data.size(); ++i) e->data()[i] = data[i];
  }
  ~LooseEvent() { freeEvent(e); }
  Event* e;
};

}  // namespace duzidu::test
