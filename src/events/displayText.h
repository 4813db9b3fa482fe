// Text bytes of a file as a person reads them: UTF-8 when they are valid UTF-8, else Latin-1.
#pragma once

#include <string>
#include <string_view>

namespace duzidu {

bool isValidUtf8(std::string_view bytes);

// The bytes as UTF-8. With `oneLine`, control characters (line breaks, tabs, ...) show as '?', so
// that one event stays one line of text.
std::string displayText(std::string_view bytes, bool oneLine = false);

}  // namespace duzidu
