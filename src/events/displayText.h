// Text bytes of a file as a person reads them: UTF-8 when they are valid UTF-8, else Latin-1.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace duzidu {

bool isValidUtf8(std::string_view bytes);

// Where a text is cut to at most `limit` bytes: at `limit`, unless the part kept is UTF-8 that
// would end in a split character; then before that character.
std::size_t utf8Cut(std::string_view text, std::size_t limit);

// The bytes as UTF-8. With `oneLine`, control characters (line breaks, tabs, ...) show as '?', so
// that one event stays one line of text.
std::string displayText(std::string_view bytes, bool oneLine = false);

}  // namespace duzidu
