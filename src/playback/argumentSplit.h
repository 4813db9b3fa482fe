// Splits a player's argument text into words the way a POSIX shell splits words and quotes, but
// without a shell: nothing is expanded or run, so `$HOME`, `*`, `;` and backquotes stay text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace duzidu {

// Blanks (space, tab, newline) separate words. A backslash outside quotes keeps the next
// character (a backslash-newline disappears); single quotes keep everything up to the next single
// quote; double quotes keep everything up to the next unescaped double quote, where a backslash
// escapes only `$`, backquote, `"`, `\` and newline. `''` and `""` give an empty word. Returns
// false (words unspecified) for a quote that is never closed.
bool splitArguments(std::string_view text, std::vector<std::string>& words);

}  // namespace duzidu
