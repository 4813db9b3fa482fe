// The event list scrolled by the mouse wheel: the rows in view move and the current event stays
// where it is (the keys and the scroll bar still move the current event).
#pragma once

#include <cstdint>

#include "document/document.h"

namespace duzidu {

// Moves the first row shown by `rows` (up when negative), within the list: the last row shown
// stays the list's last at most.
void scrollEventRows(Document& doc, int64_t rows);

}  // namespace duzidu
