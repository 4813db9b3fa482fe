// The track list's commands as operations of `edit`: clone, sort, find-clones, split, merge,
// track-params, insert-track and delete-track. Each sets what its dialog would hold and runs the
// track list's own command through the same function as its menu item.
#include <cctype>
#include <set>
#include <string>

#include "cli/cliOutput.h"
#include "cli/editCommand.h"
#include "document/appState.h"
#include "model/song.h"
#include "platform/failure.h"
#include "tracks/trackListCommands.h"
#include "tracks/trackOperations.h"
#include "tracks/trackParameters.h"
#include "tracks/trackSummary.h"

namespace duzidu::cli {

namespace {

// A track of the song, by number.
bool takeTrack(EditArgs& args, const char* what, long long* track, std::string* error) {
  if (currentSong.trackCount <= 0) return fail(error, "the song has no tracks");
  return args.takeInt(what, 0, currentSong.trackCount - 1, track, error);
}

// The window rebuilds a stale summary before every command; so does each operation here.
void freshSummary() {
  markTrackSummaryStale();
  rebuildTrackSummary();
}

bool runClone(EditArgs& args, std::string* error) {
  long long source = 0;
  long long destination = 0;
  if (!takeTrack(args, "SOURCE", &source, error)) return false;
  if (!args.takeInt("DEST", 0, highestTrack, &destination, error)) return false;
  if (destination == source) return fail(error, "DEST must differ from SOURCE");
  if (!currentSong.firstEvent) return fail(error, "the song has no events");
  currentTrack = int32_t(source);
  cloneDestinationText = std::to_string(destination);
  freshSummary();
  return cloneTrack() || fail(error, "refused");
}

bool runSort(EditArgs& args, std::string* error) {
  std::string word;
  if (!args.takeWord("CRITERION", &word, error)) return false;
  int criterion = -1;
  for (int i = 0; i < sortCriterionCount; i++) {
    std::string name = sortCriterionNames[i];
    bool same = name.size() == word.size();
    for (size_t k = 0; same && k < name.size(); k++)
      same = std::tolower(static_cast<unsigned char>(name[k])) ==
             std::tolower(static_cast<unsigned char>(word[k]));
    if (same || word == std::to_string(i)) criterion = i;
  }
  if (criterion < 0) {
    return fail(error, "CRITERION must be Port/channel, Channel/port, Name, Pitch or 0-3, not \"" +
                           word + "\"");
  }
  bool descending = args.takeFlag("--descending");
  if (currentSong.trackCount < 3) return fail(error, "sorting needs at least 3 tracks");
  sortCriterion = criterion;
  sortDescending = descending ? 1 : 0;
  freshSummary();
  return sortTracks() || fail(error, "refused");
}

bool runFindClones(EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(args, "TRACK", &track, error)) return false;
  currentTrack = int32_t(track);
  freshSummary();
  findClones();  // fewer than two notes: the selection stays as it was
  std::string line;
  for (int t = 0; t < currentSong.trackCount; t++) {
    if (!(currentSong.tracks[size_t(t)].flags & trackSelected)) continue;
    if (!line.empty()) line += ' ';
    line += std::to_string(t);
  }
  writeOut(line + "\n");
  return true;
}

bool runSplit(EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(args, "TRACK", &track, error)) return false;
  if (!currentSong.firstEvent) return fail(error, "the song has no events");
  currentTrack = int32_t(track);
  freshSummary();
  return splitByChannel() || fail(error, "refused");
}

bool runMerge(EditArgs& args, std::string* error) {
  std::string list;
  if (!args.takeWord("TRACKS", &list, error)) return false;
  std::set<int> tracks;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    std::string part = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start);
    EditArgs one;
    one.words = {part};
    long long track = 0;
    if (!takeTrack(one, "TRACKS", &track, error)) return false;
    tracks.insert(int(track));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (tracks.size() < 2) return fail(error, "merging needs at least two different tracks");
  if (!currentSong.firstEvent) return fail(error, "the song has no events");
  for (int t = 0; t < currentSong.trackCount; t++) {
    TrackEntry& entry = currentSong.tracks[size_t(t)];
    entry.flags = tracks.count(t) ? entry.flags | trackSelected : entry.flags & ~trackSelected;
  }
  freshSummary();
  return mergeTracks() || fail(error, "refused");
}

// Bank from 0 and patch from 1 as their lists show them; "-" picks the list's first item.
bool takeListItem(EditArgs& args, const char* what, int first, int32_t* item,
                  std::string* error) {
  if (args.peek() == "-") {
    args.next++;
    *item = 0;
    return true;
  }
  long long value = 0;
  if (!args.takeInt(what, first, first + 127, &value, error)) return false;
  *item = int32_t(value - first + 1);
  return true;
}

bool runTrackParams(EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(args, "TRACK", &track, error)) return false;
  freshSummary();
  const TrackSummary* summary = trackSummary(int(track));
  if (!summary) return fail(error, "the track list could not be built");
  TrackParameterFields fields = trackParameterFieldsFor(*summary);
  while (!args.atEnd() && !args.atOperation()) {
    std::string option = args.peek();
    args.next++;
    bool ok = true;
    bool known = option == "--name" || option == "--port" || option == "--channel" ||
                 option == "--volume" || option == "--pan" || option == "--bank" ||
                 option == "--patch";
    if (!known) return args.wrongOption("unknown option " + option, error);
    if (args.atEnd()) return args.wrongOption(option + " needs a value", error);
    if (option == "--name")
      ok = args.takeWord("T", &fields.name, error);
    else if (option == "--port")
      ok = args.takeWord("P", &fields.port, error);
    else if (option == "--channel")
      ok = args.takeWord("C", &fields.channel, error);
    else if (option == "--volume")
      ok = args.takeWord("V", &fields.volume, error);
    else if (option == "--pan")
      ok = args.takeWord("P", &fields.pan, error);
    else if (option == "--bank")
      ok = takeListItem(args, "B", 0, &fields.bankItem, error);
    else
      ok = takeListItem(args, "P", 1, &fields.patchItem, error);
    if (!ok) return false;
  }
  currentTrack = int32_t(track);
  trackParameterFields = fields;
  return editTrackParameters() || fail(error, "refused");
}

bool runInsertTrack(EditArgs& args, std::string* error) {
  long long track = 0;
  int32_t last = currentSong.trackCount > 0 ? currentSong.trackCount - 1 : 0;
  if (!args.takeInt("N", 0, last, &track, error)) return false;
  if (currentSong.trackCount >= maxTrackCount) return fail(error, "the song has the most tracks it can");
  currentTrack = int32_t(track);
  freshSummary();
  return insertTrack() || fail(error, "refused");
}

bool runDeleteTrack(EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(args, "N", &track, error)) return false;
  currentTrack = int32_t(track);
  freshSummary();
  return deleteTrack() || fail(error, "refused");
}

const bool registered =
    registerEditOperation("clone", "clone SOURCE DEST", runClone) &&
    registerEditOperation("sort", "sort CRITERION [--descending]", runSort) &&
    registerEditOperation("find-clones", "find-clones TRACK", runFindClones) &&
    registerEditOperation("split", "split TRACK", runSplit) &&
    registerEditOperation("merge", "merge N,N,...", runMerge) &&
    registerEditOperation("track-params",
                          "track-params TRACK [--name T] [--port P] [--channel C] [--bank B] "
                          "[--patch P] [--volume V] [--pan P]",
                          runTrackParams) &&
    registerEditOperation("insert-track", "insert-track N", runInsertTrack) &&
    registerEditOperation("delete-track", "delete-track N", runDeleteTrack);

}  // namespace

}  // namespace duzidu::cli
