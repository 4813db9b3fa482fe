// The habit of every step that can fail: it returns false and, when the caller asked for one,
// the reason in `error`.
#pragma once

#include <string>
#include <utility>

namespace duzidu {

inline bool fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

}  // namespace duzidu
