/*
 * Turns the reader's warning bits and damage records of a song into sentences. songWarningTexts
 * walks the bits in bit order against the texts table, and trackDamageTexts makes one line per
 * damage record. songProblemTexts joins both and adds the long-gap line. songLoadWarning builds
 * one message from only the damage records and the long gap, leaving the other warning bits to the
 * Header panel's list.
 */
#include "app/songWarningTexts.h"

#include <iterator>

#include "model/smfWriter.h"

namespace duzidu {

namespace {

// In bit order, as songWarningNames.
constexpr const char* texts[] = {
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
    "The file holds more than 32767 tracks; those beyond were not read",
    "A track ends early, cut off or damaged; the events before the flaw were kept",
    ("A gap between events is longer than a MIDI file can hold: the song cannot be saved until "
     "it is shortened"),
};
// The assert fails the build when a bit is added without its sentence; it cannot check that the
// order still matches songWarningNames.
static_assert(std::size(texts) == songWarningCount, "one text per warning bit");

// 1516 -> "1,516".
std::string grouped(uint32_t value) {
  std::string digits = std::to_string(value);
  // Commas go in from the right, one every three digits. "1516" has size 4, so `at` becomes 1 and
  // gives "1,516". "1000000" gets a comma at 4, then at 1. The loop stops while three or fewer
  // digits lead, so no comma ever comes first.
  for (size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, ",");
  }
  return digits;
}

}  // namespace

std::vector<std::string> songWarningTexts(uint32_t warnings) {
  std::vector<std::string> lines;
  // Bits at or above songWarningCount are not looked at.
  for (int bit = 0; bit < songWarningCount; ++bit)
    if (warnings & (1u << bit)) lines.emplace_back(texts[bit]);
  return lines;
}

std::vector<std::string> trackDamageTexts(const Song& song) {
  std::vector<std::string> lines;
  for (const TrackDamage& d : song.damage) {
    // "was" only when exactly one event was read, so none read reads "0 of its events were read".
    lines.push_back("Track " + std::to_string(d.track) + " ends early at byte " +
                    std::to_string(d.offset) + ": " + grouped(d.eventsRead) + " of its events " +
                    (d.eventsRead == 1 ? "was" : "were") + " read.");
  }
  return lines;
}

namespace {

// Where the gap is, with its track and ticks; empty once an edit shortened it.
std::string longGapText(const Song& song) {
  // longGapReason is asked only while the LongGap bit is set, so the line disappears as soon as an
  // edit clears the bit.
  if (!(song.warnings & LongGap)) return {};
  std::string reason = longGapReason(song);
  // The first character is replaced by 'T' so the reason can open a sentence here.
  if (!reason.empty()) reason[0] = 'T';
  return reason;
}

}  // namespace

std::vector<std::string> songProblemTexts(const Song& song) {
  std::vector<std::string> lines = songWarningTexts(song.warnings);
  for (std::string& line : trackDamageTexts(song)) lines.push_back(std::move(line));
  // The list gives the gap reason its own full stop, while songLoadWarning ends it with what the
  // gap means instead.
  if (std::string gap = longGapText(song); !gap.empty()) lines.push_back(gap + ".");
  return lines;
}

std::string songLoadWarning(const Song& song) {
  std::string text;
  for (const std::string& line : trackDamageTexts(song)) text += line + '\n';
  if (!text.empty()) {
    // Singular or plural follows the number of damage records, which is the number of lines just
    // added.
    text += song.damage.size() == 1 ? "The rest of that track" : "The rest of those tracks";
    text += " could not be read; saving writes only what was read.";
  }
  if (std::string gap = longGapText(song); !gap.empty()) {
    // The gap line comes after the damage block, one line below it.
    if (!text.empty()) text += '\n';
    text += gap + ": the song cannot be saved until that gap is shortened.";
  }
  return text;
}

}  // namespace duzidu
