/*
 * Moves the list's top row by a signed amount, clamped within the list, without touching
 * currentRow or currentEvent.
 */
#include "app/eventListScroll.h"

#include <algorithm>

#include "app/eventListCommands.h"

namespace duzidu {

void scrollEventRows(Document& doc, int64_t rows) {
  const int64_t count = eventRowCount(doc);
  const int64_t page = std::max<int64_t>(1, doc.pageRows);
  // 100 rows with page 20 give lastTop 79; a list shorter than a page keeps top row 0.
  const int64_t lastTop = std::max<int64_t>(0, count - 1 - page);
  doc.topRow = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{doc.topRow} + rows, 0, lastTop));
}

}  // namespace duzidu
