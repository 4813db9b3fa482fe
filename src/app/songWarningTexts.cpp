#include "app/songWarningTexts.h"

#include "model/song.h"

namespace duzidu {

namespace {

// In bit order, as songWarningNames.
constexpr const char* texts[songWarningCount] = {
    "A tempo event does not have the 3 data bytes a tempo needs",
    "The file header is damaged (wrong length, format, track count or division)",
    "A format 0 file holds other than exactly one track",
    "A track holds system messages that do not belong in a file",
    "Running status used without a preceding status byte",
    "A track's length does not match its events",
    "A chunk is empty or runs past the end of the file",
    "The file has no header",
    "The number of tracks differs from the header's count",
    "The file has more than one header",
    "A time signature event does not have the 4 data bytes it needs",
};

}  // namespace

std::vector<std::string> songWarningTexts(uint32_t warnings) {
  std::vector<std::string> lines;
  for (int bit = 0; bit < songWarningCount; ++bit)
    if (warnings & (1u << bit)) lines.emplace_back(texts[bit]);
  return lines;
}

}  // namespace duzidu
