// The track list's commands as operations of `edit`: clone, sort, find-clones, split, merge,
// track-params, insert-track and delete-track. Each calls the function its menu item calls, with
// the values its dialog would hand it.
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
bool takeTrack(Document& doc, EditArgs& args, const char* what, long long* track,
               std::string* error) {
  // Checked first because, with no tracks, the range below would run from 0 to -1.
  if (doc.song.trackCount <= 0) return fail(error, "the song has no tracks");
  // takeInt consumes the word, checks the range and writes the error message.
  return args.takeInt(what, 0, doc.song.trackCount - 1, track, error);
}

// The window rebuilds a stale summary before every command; so does each operation here.
void freshSummary(Document& doc) {
  markTrackSummaryStale(doc);
  rebuildTrackSummary(doc);
}

bool runClone(Document& doc, EditArgs& args, std::string* error) {
  long long source = 0;
  long long destination = 0;
  if (!takeTrack(doc, args, "SOURCE", &source, error)) return false;
  // DEST may be any number up to highestTrack, not only a track that already exists.
  if (!args.takeInt("DEST", 0, highestTrack, &destination, error)) return false;
  if (destination == source) return fail(error, "DEST must differ from SOURCE");
  if (!doc.song.firstEvent) return fail(error, "the song has no events");
  // The source is also made the current track, as it would be when the menu item is used.
  doc.currentTrack = int32_t(source);
  freshSummary(doc);
  return cloneTrack(doc, int32_t(source), int32_t(destination)).isDone() ||
         fail(error, "refused");
}

bool runSort(Document& doc, EditArgs& args, std::string* error) {
  std::string word;
  if (!args.takeWord("CRITERION", &word, error)) return false;
  int criterion = -1;
  // A word matches when it equals a criterion's name ignoring case, or its index written in
  // decimal: "NAME" matches "Name", and "0" matches the first criterion; a later match overwrites
  // an earlier one.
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
  // This count check comes after the criterion and flag are read, so a bad criterion is reported
  // even on a small song.
  if (doc.song.trackCount < 3) return fail(error, "sorting needs at least 3 tracks");
  freshSummary(doc);
  return sortTracks(doc, {criterion, descending}).isDone() || fail(error, "refused");
}

bool runFindClones(Document& doc, EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(doc, args, "TRACK", &track, error)) return false;
  doc.currentTrack = int32_t(track);
  freshSummary(doc);
  findClones(doc);  // fewer than two notes: the selection stays as it was
  std::string line;
  // The tracks findClones left selected are printed as numbers separated by spaces, or an empty
  // line when none is selected.
  for (int t = 0; t < doc.song.trackCount; t++) {
    if (!(doc.song.tracks[size_t(t)].flags & trackSelected)) continue;
    if (!line.empty()) line += ' ';
    line += std::to_string(t);
  }
  writeOut(line + "\n");
  return true;
}

bool runSplit(Document& doc, EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(doc, args, "TRACK", &track, error)) return false;
  if (!doc.song.firstEvent) return fail(error, "the song has no events");
  doc.currentTrack = int32_t(track);
  freshSummary(doc);
  // splitByChannel takes only the document, so the track to split is passed as doc.currentTrack.
  return splitByChannel(doc) || fail(error, "refused");
}

bool runMerge(Document& doc, EditArgs& args, std::string* error) {
  std::string list;
  if (!args.takeWord("TRACKS", &list, error)) return false;
  std::set<int> tracks;
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    // Each part goes through a one-word EditArgs, so takeTrack checks its range and names it
    // TRACKS in any error.
    std::string part = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start);
    EditArgs one;
    one.words = {part};
    long long track = 0;
    if (!takeTrack(doc, one, "TRACKS", &track, error)) return false;
    // The set drops duplicates: "2,2" counts as one track and fails the two-track check below.
    tracks.insert(int(track));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (tracks.size() < 2) return fail(error, "merging needs at least two different tracks");
  if (!doc.song.firstEvent) return fail(error, "the song has no events");
  for (int t = 0; t < doc.song.trackCount; t++) {
    TrackEntry& entry = doc.song.tracks[size_t(t)];
    // mergeTracks takes only the document, so the list is handed over as the selection, replacing
    // it: listed tracks are selected and all others unselected.
    entry.flags = tracks.count(t) ? entry.flags | trackSelected : entry.flags & ~trackSelected;
  }
  freshSummary(doc);
  return mergeTracks(doc) || fail(error, "refused");
}

// Bank from 0 and patch from 1 as their lists show them; "-" picks the list's first item.
bool takeListItem(EditArgs& args, const char* what, int first, int32_t* item,
                  std::string* error) {
  // "-" is consumed and stored as item 0.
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

bool runTrackParams(Document& doc, EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(doc, args, "TRACK", &track, error)) return false;
  freshSummary(doc);
  const TrackSummary* summary = trackSummary(doc, int(track));
  if (!summary) return fail(error, "the track list could not be built");
  // The fields start from what trackParameterFieldsFor gives for the track's summary; each option
  // given overwrites one field and the others stay as they were.
  TrackParameterFields fields = trackParameterFieldsFor(*summary);
  // Options are read until the words end or the next operation begins; a repeated option
  // overwrites its earlier value.
  while (!args.atEnd() && !args.atOperation()) {
    std::string option = args.peek();
    args.next++;
    bool ok = true;
    bool known = option == "--name" || option == "--port" || option == "--channel" ||
                 option == "--volume" || option == "--pan" || option == "--bank" ||
                 option == "--patch";
    if (!known) return args.wrongOption("unknown option " + option, error);
    // This is checked after the option is consumed, so a trailing option without a value is
    // reported by its name.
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
  doc.currentTrack = int32_t(track);
  EditResult result = setTrackParameters(doc, int32_t(track), fields);
  // A refused field says which and what it takes.
  return result.isDone() || fail(error, result.reason.empty() ? "refused" : result.reason);
}

bool runInsertTrack(Document& doc, EditArgs& args, std::string* error) {
  long long track = 0;
  // N may be 0 even when the song has no tracks; insertTrack works at doc.currentTrack.
  int32_t last = doc.song.trackCount > 0 ? doc.song.trackCount - 1 : 0;
  if (!args.takeInt("N", 0, last, &track, error)) return false;
  // The track limit is checked after N is read, so a bad N is reported first.
  if (doc.song.trackCount >= maxTrackCount)
    return fail(error, "the song has the most tracks it can");
  doc.currentTrack = int32_t(track);
  freshSummary(doc);
  return insertTrack(doc) || fail(error, "refused");
}

bool runDeleteTrack(Document& doc, EditArgs& args, std::string* error) {
  long long track = 0;
  if (!takeTrack(doc, args, "N", &track, error)) return false;
  doc.currentTrack = int32_t(track);
  freshSummary(doc);
  return deleteTrack(doc) || fail(error, "refused");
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
