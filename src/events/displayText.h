// Text bytes of a file as a person reads them: decoded in the song's encoding.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "model/song.h"
#include "model/textEncoding.h"

namespace duzidu {

// Where a text is cut to at most `limit` bytes: at `limit`, unless the part kept is UTF-8 that
// would end in a split character; then before that character.
std::size_t utf8Cut(std::string_view text, std::size_t limit);

// The parameters column of an event as eventText filled it, as it is shown: a text meta event's
// bytes decoded in `encoding` on one line, a lyric's line breaks as `breakMark`; every other
// event's parameters as they are (plain ASCII).
std::string shownParams(const Event& event, const char* params, std::string_view encoding,
                        std::string_view breakMark = lineBreakMark);

}  // namespace duzidu
