// Tempo changes as an operation of `edit`:
//   tempo AT BPM [--keep-time]      inserts a tempo change at AT, or sets the one there
//   tempo AT --delete [--keep-time] deletes the tempo change at AT
// AT is a position as the global options take it; BPM quarter notes per minute, with up to three
// decimals. Without --keep-time the later events keep their ticks (their bar and beat); with it
// they move so that each sounds at the same time as before.
#include <string>

#include "cli/editCommand.h"
#include "document/editResult.h"
#include "edit/tempoChange.h"
#include "model/song.h"
#include "platform/failure.h"

namespace duzidu::cli {

namespace {

// "120", "97.5", "72.125": thousandths of a quarter note per minute; false for anything else.
bool parseBpm(const std::string& word, uint64_t* thousandths) {
  size_t dot = word.find('.');
  std::string whole = word.substr(0, dot);
  std::string fraction = dot == std::string::npos ? "" : word.substr(dot + 1);
  if (whole.empty() || whole.size() > 8 || fraction.size() > 3) return false;
  if (dot != std::string::npos && fraction.empty()) return false;
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return false;
  fraction.resize(3, '0');
  *thousandths = std::stoull(whole) * 1000 + std::stoull(fraction);
  return true;
}

// The last tempo event on the tick, whatever its track; null when there is none.
Event* tempoAt(const Song& song, uint32_t tick) {
  Event* found = nullptr;
  for (Event* event = song.firstEvent; event && event->tick <= tick; event = event->next())
    if (event->tick == tick && isTempoEvent(*event)) found = event;
  return found;
}

bool runTempo(Document& doc, EditArgs& args, std::string* error) {
  std::string at;
  if (!args.takeWord("AT", &at, error)) return false;
  uint32_t tick = 0;
  if (!parsePositionWord(doc, at, &tick)) return fail(error, "AT: not a position: \"" + at + "\"");
  const bool remove = args.takeFlag("--delete");
  uint32_t tempo = 0;
  if (!remove) {
    std::string bpm;
    if (!args.takeWord("BPM", &bpm, error)) return false;
    uint64_t thousandths = 0;
    if (!parseBpm(bpm, &thousandths) || (tempo = tempoFromBpm(thousandths)) == 0)
      return fail(error, "BPM is quarter notes a minute, 3.58 to 60000000, with up to three "
                         "decimals, not \"" + bpm + "\"");
  }
  const TempoKeep keep = args.takeFlag("--keep-time") ? TempoKeep::ClockTime
                                                       : TempoKeep::BarAndBeat;
  EditResult result;
  if (remove) {
    Event* event = tempoAt(doc.song, tick);
    if (!event) return fail(error, "there is no tempo change at " + at);
    result = deleteTempo(doc, event, keep);
  } else {
    result = insertTempo(doc, tick, tempo, keep);
  }
  return result.isDone() || fail(error, result.reason.empty() ? "refused" : result.reason);
}

const bool registered = registerEditOperation(
    "tempo", "tempo AT BPM|--delete [--keep-time]", runTempo);

}  // namespace

}  // namespace duzidu::cli
