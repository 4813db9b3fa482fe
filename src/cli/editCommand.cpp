/*
 * Runs the edit subcommand. runEdit collects global options up to the first word that names a
 * registered operation, loads IN, applies the options to the document's mark, selected tracks,
 * current track, filters and position, then runs each operation in turn through runGuarded and
 * saves to OUT. Operations sit in a name-ordered table that static initialisers fill through
 * registerEditOperation, and each one reads its words from the shared EditArgs cursor. Error boxes
 * that commands raise are caught by CliHooks and fail the operation with their text. Command-line
 * mistakes exit 2, failed operations and an eventless result exit 1.
 */
#include "cli/editCommand.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <utility>

#include "app/headerPanel.h"
#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "cli/filterOptions.h"
#include "cli/nothingToPlay.h"
#include "document/appState.h"
#include "document/editResult.h"
#include "document/editBracket.h"
#include "document/memoryGuard.h"
#include "document/undoClipboard.h"
#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/rangeEdits.h"
#include "edit/tempoChange.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "model/eventBuffer.h"
#include "model/positionText.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "model/timing.h"
#include "platform/failure.h"
#include "platform/integerText.h"
#include "platform/viewHooks.h"

namespace duzidu::cli {

namespace {

// One registered operation: the syntax line that editOperationUsage prints and the function that
// runEdit calls.
struct OperationEntry {
  std::string usage;
  EditOperation run;
};

// The tool's one table, program-wide; function-local so that registrations from other files'
// static initialisers find it built.
std::map<std::string, OperationEntry>& operations() {
  static std::map<std::string, OperationEntry> table;
  return table;
}

// A decimal number of at most 9 digits, so it fits the unsigned 32-bit fields it goes into.
bool readCount(const std::string& text, size_t from, size_t to, uint32_t* value) {
  // Nine digits at most means at most 999999999, below the 32-bit limit, so strtoul's result
  // always fits; "1234567890" is refused even though it would fit.
  if (to - from > 9 || !allDigits(std::string_view(text).substr(from, to - from))) return false;
  *value = static_cast<uint32_t>(std::strtoul(text.substr(from, to - from).c_str(), nullptr, 10));
  return true;
}

EditOperation findEditOperation(const std::string& name) {
  auto found = operations().find(name);
  // nullptr for an unknown name, which runEdit reports as a usage error.
  return found == operations().end() ? nullptr : found->second.run;
}

}  // namespace

std::string editOperationUsage() {
  std::string text;
  // std::map iterates by key, so the usage lines come out sorted by operation name.
  for (const auto& [name, entry] : operations()) text += "  " + entry.usage + "\n";
  return text;
}

bool registerEditOperation(const char* name, const char* usage, EditOperation run) {
  // emplace never overwrites: a second registration of a name returns false and the first one
  // stays.
  return operations().emplace(name, OperationEntry{usage, run}).second;
}

bool isEditOperation(const std::string& name) { return operations().count(name) != 0; }

bool parsePositionWord(Document& doc, const std::string& word, uint32_t* tick) {
  // "t480" is read as 480 ticks exactly as written, with no conversion through the song's timing
  // and no check against lastSongTick.
  if (!word.empty() && word[0] == 't') return readCount(word, 1, word.size(), tick);
  // Up to three numbers separated by single colons: TICK, BEAT:TICK or BAR:BEAT:TICK.
  uint32_t parts[3];
  size_t count = 0;
  size_t start = 0;
  // This loop only checks the shape: at most three colon-separated pieces of digits, so "1:2:3:4"
  // fails when a fourth piece is met; the tick itself comes from parsePosition and positionToTick
  // on the whole word.
  while (true) {
    size_t colon = word.find(':', start);
    size_t end = colon == std::string::npos ? word.size() : colon;
    if (count == 3 || !readCount(word, start, end, &parts[count])) return false;
    ++count;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  uint32_t at = positionToTick(doc.song, parsePosition(word));
  // A position that converts beyond lastSongTick is refused, and *tick is left as it was.
  if (at > lastSongTick) return false;
  *tick = at;
  return true;
}

const std::string& EditArgs::peek() const {
  // A static empty string, so that a reference can still be returned once the words run out.
  static const std::string none;
  return atEnd() ? none : words[next];
}

bool EditArgs::atOperation() const { return !atEnd() && isEditOperation(words[next]); }

bool EditArgs::takeWord(const char* what, std::string* word, std::string* error) {
  if (atEnd()) {
    if (error) *error = std::string(what) + " is missing";
    return false;
  }
  *word = words[next++];
  return true;
}

bool EditArgs::takeInt(const char* what, long long min, long long max, long long* value,
                       std::string* error) {
  if (atEnd()) {
    if (error) *error = std::string(what) + " is missing";
    return false;
  }
  const std::string& word = words[next];
  // A leading sign is skipped only for the digit check; strtoll reads it, so "+12" gives 12 and
  // "-5" gives -5.
  size_t digits = !word.empty() && (word[0] == '-' || word[0] == '+') ? 1 : 0;
  if (!allDigits(std::string_view(word).substr(digits))) {
    if (error) *error = std::string(what) + " must be a whole number, not \"" + word + "\"";
    return false;
  }
  // Cleared so that ERANGE can only come from this strtoll; a 20-digit word overflows long long
  // and is reported as out of range.
  errno = 0;
  long long number = std::strtoll(word.c_str(), nullptr, 10);
  if (errno == ERANGE || number < min || number > max) {
    if (error) {
      *error = std::string(what) + " must lie in " + std::to_string(min) + ".." +
               std::to_string(max) + ", not " + word;
    }
    return false;
  }
  *value = number;
  // next moves only on success, so a failed take leaves the word in place for the error and for
  // other readers.
  ++next;
  return true;
}

bool EditArgs::takeFlag(const char* flag) {
  // An exact match: "--clip=1" is not "--clip" and stays untaken.
  if (atEnd() || words[next] != flag) return false;
  ++next;
  return true;
}

bool EditArgs::wrongOption(std::string reason, std::string* error) {
  // runEdit reads commandLineWrong after the operation returns and then exits 2 instead of 1.
  commandLineWrong = true;
  return fail(error, std::move(reason));
}

namespace {

// The tool's windows: error boxes are collected so the operation that raised one fails with its
// text.
class CliHooks : public ViewHooks {
 public:
  void showError(int messageId, const std::string& text) override {
    const char* known = messageText(messageId);
    // The box's own text comes first, then the known text for the id, and only then "error"
    // followed by the id.
    errors.push_back(!text.empty() ? text : known ? known : "error " + std::to_string(messageId));
  }
  std::vector<std::string> errors;
};

int usageError(const std::string& message) {
  std::fprintf(stderr, "edit: %s\n", message.c_str());
  std::fprintf(stderr,
               "usage: duzidu-cli edit IN -o OUT [--from POS] [--thru POS] [--tracks N,N,...] "
               "[--current-track N] [--at POS] [--only KINDS] [--channels LIST] OPERATION...\n"
               "POS: BAR:BEAT:TICK, BEAT:TICK or TICK (bar and beat counted from 1), or t<ticks>\n"
               "operations:\n%s",
               editOperationUsage().c_str());
  // Exit code 2 marks a wrong command line; the usage lists every registered operation.
  return 2;
}

bool needEvents(Document& doc, std::string* error) {
  // With events present fail is not called; otherwise fail sets the message and gives the answer.
  return doc.song.eventCount > 0 || fail(error, "the song has no events");
}

// ---- delete, clear, slide ----

// The command's answer: only its doing counts here, the tool says "refused" as it always has.
bool finished(const EditResult& result, std::string* error) {
  // Only whether the command was done matters; any other result, whatever its kind, becomes
  // "refused".
  return result.isDone() || fail(error, "refused");
}

// --keep-time: the tempo changes that Delete or Slide moves leave the later events' times alone.
bool runKeepingTime(Document& doc, EditArgs& args, const std::function<EditResult()>& command,
                    std::string* error) {
  // The flag is taken first, so the word "--keep-time" is consumed even when the song then turns
  // out to have no events.
  const bool keepTime = args.takeFlag("--keep-time");
  if (!needEvents(doc, error)) return false;
  if (!keepTime) return finished(command(), error);
  const Range range = markedRange(doc);
  // A whole-song mark passes tick 0 as the point the tempo handling starts from; otherwise the
  // mark's start.
  return rangeEditKeepingTime(doc, range.wholeSong() ? 0 : range.from,
                              [&] { return command().isDone(); }) ||
         fail(error, "refused");
}

bool runDelete(Document& doc, EditArgs& args, std::string* error) {
  // The mark is read inside the lambda, so it is taken when the command actually runs.
  return runKeepingTime(doc, args, [&] { return deleteRange(doc, markedRange(doc)); }, error);
}
bool runClear(Document& doc, EditArgs&, std::string* error) {
  return needEvents(doc, error) && finished(clearRange(doc, markedRange(doc)), error);
}
bool runSlide(Document& doc, EditArgs& args, std::string* error) {
  return runKeepingTime(doc, args, [&] {
    const Range range = markedRange(doc);
    // The amount handed to slideRange is the marked range's own length, as rangeLength gives it.
    return slideRange(doc, range, rangeLength(doc.song, range));
  }, error);
}

// ---- transpose, velocity ----

bool runTranspose(Document& doc, EditArgs& args, std::string* error) {
  long long amount = 0;
  if (!args.takeInt("AMOUNT", -127, 127, &amount, error)) return false;
  // Range -127..127 is enforced by takeInt; 0 would change nothing, so it is refused.
  if (amount == 0) return fail(error, "AMOUNT must not be 0");
  // Folding by octaves is the dialog's default; --clip deletes the notes that leave 0..127.
  FoldMode fold = args.takeFlag("--clip") ? FoldMode::Delete : FoldMode::ByOctaves;
  if (!needEvents(doc, error)) return false;
  return finished(transpose(doc, markedRange(doc), static_cast<int>(amount), fold), error);
}

bool runVelocity(Document& doc, EditArgs& args, std::string* error) {
  long long start = 0;
  long long end = 0;
  // Both values are taken before --absolute is known, so they accept up to INT32_MAX and the
  // 0..127 limit is checked afterwards.
  if (!args.takeInt("START", 0, INT32_MAX, &start, error) ||
      !args.takeInt("END", 0, INT32_MAX, &end, error))
    return false;
  bool absolute = args.takeFlag("--absolute");
  if (absolute && (start > 127 || end > 127))
    return fail(error, "absolute velocities must lie in 0..127");
  if (!needEvents(doc, error)) return false;
  // The ramp is built from START, END and a third field that is true unless --absolute was given.
  const VelocityRamp ramp{static_cast<int32_t>(start), static_cast<int32_t>(end), !absolute};
  return finished(velocityScale(doc, markedRange(doc), ramp), error);
}

// ---- chord ----

// CONTROLLER:TYPE:DEPTH.
bool parseChordRow(const std::string& word, int32_t* controller, int32_t* type, int32_t* depth) {
  size_t first = word.find(':');
  size_t second = first == std::string::npos ? first : word.find(':', first + 1);
  // Two colons are needed: "1:2" fails here; with "1:2:3:4" the third part is "3:4", which the
  // digit check refuses.
  if (second == std::string::npos) return false;
  // A throwaway EditArgs lends takeInt's parsing and limits; its messages are dropped (nullptr)
  // because runChord words its own.
  EditArgs parts;
  parts.words = {word.substr(0, first), word.substr(first + 1, second - first - 1),
                 word.substr(second + 1)};
  long long c = 0;
  long long t = 0;
  long long d = 0;
  // Controller 0..127, type 0..3, depth any 32-bit value; the outputs are written only when all
  // three parts pass.
  if (!parts.takeInt("", 0, 127, &c, nullptr) || !parts.takeInt("", 0, 3, &t, nullptr) ||
      !parts.takeInt("", INT32_MIN, INT32_MAX, &d, nullptr))
    return false;
  *controller = static_cast<int32_t>(c);
  *type = static_cast<int32_t>(t);
  *depth = static_cast<int32_t>(d);
  return true;
}

bool runChord(Document& doc, EditArgs& args, std::string* error) {
  long long source = 0;
  if (!args.takeInt("SOURCE", 0, 129, &source, error)) return false;
  ChordSettings chord;
  chord.source = static_cast<int32_t>(source);
  int rows = 0;
  // Rows and flags are read until the words run out or the next operation's name is reached.
  while (!args.atEnd() && !args.atOperation()) {
    if (args.takeFlag("--remove-old")) {
      chord.removeOld = 1;
      continue;
    }
    const std::string& word = args.peek();
    // Any other word starting "--" is a command-line error, so the tool exits 2.
    if (word.rfind("--", 0) == 0) return args.wrongOption("unknown option " + word, error);
    if (rows == chordRowCount) return fail(error, "at most 8 rows, not \"" + word + "\"");
    if (!parseChordRow(word, &chord.controller[rows], &chord.type[rows], &chord.depth[rows]))
      return fail(error, "a row is CONTROLLER:TYPE:DEPTH with controller 0..127 and type 0..3, "
                         "not \"" + word + "\"");
    ++rows;
    // parseChordRow read the peeked word without taking it, so the cursor is moved on by hand.
    ++args.next;
  }
  if (rows == 0) return fail(error, "ROW is missing");
  if (!needEvents(doc, error)) return false;
  return finished(controllerChord(doc, markedRange(doc), chord), error);
}

// ---- copy, paste, paste-from ----

bool runCopy(Document& doc, EditArgs&, std::string* error) {
  if (!needEvents(doc, error)) return false;
  return copyToClipboard(doc) || fail(error, "refused");
}

struct PasteOptions {
  PasteDestination destination = PasteDestination::OwnTracks;
  // Without flags a paste blends into the events' own tracks.
  int32_t merge = pasteBlend;
};

bool takePasteOptions(EditArgs& args, PasteOptions* options, std::string* error) {
  int32_t merge = pasteBlend;
  // Each merge flag counts, even a repeated one, so "--blend --blend" is refused as well; flags
  // may come in any order.
  int mergeFlags = 0;
  bool toCurrent = false;
  while (true) {
    if (args.takeFlag("--replace")) {
      merge = pasteReplace;
      ++mergeFlags;
    } else if (args.takeFlag("--slide")) {
      merge = pasteSlide;
      ++mergeFlags;
    } else if (args.takeFlag("--blend")) {
      merge = pasteBlend;
      ++mergeFlags;
    } else if (args.takeFlag("--to-current")) {
      toCurrent = true;
    } else {
      break;
    }
  }
  if (mergeFlags > 1) return fail(error, "only one of --replace, --slide and --blend");
  options->merge = merge;
  options->destination = toCurrent ? PasteDestination::CurrentTrack : PasteDestination::OwnTracks;
  return true;
}

bool runPaste(Document& doc, EditArgs& args, std::string* error) {
  PasteOptions options;
  if (!takePasteOptions(args, &options, error)) return false;
  // Without an earlier copy or paste-from there is no clipboard buffer to paste.
  if (!clipboard()) return fail(error, "the clipboard is empty: copy first");
  return finished(paste(doc, options.destination, options.merge), error);
}

// Every event of the file goes into the clipboard, with the file's header values.
bool copyFileToClipboard(const std::string& path, std::string* error) {
  Song source;
  std::string reason;
  if (!loadSongFile(path, source, &reason)) return fail(error, "Failed to load file. " + reason);
  reportWarnings(path, source);
  EventBuffer* copy = createEventBuffer(source.format, source.trackCount, source.division);
  // A failed createEventBuffer (nullptr) leads to the same out-of-memory answer as a failed
  // append.
  bool complete = copy != nullptr;
  for (const Event* event = source.firstEvent; complete && event; event = event->next())
    complete = appendEventRecord(copy, *event, event->tick, event->track);
  // On failure the new buffer is freed and the old clipboard is kept as it was.
  if (!complete) {
    freeEventBuffer(copy);
    return fail(error, notEnoughMemory("the clipboard"));
  }
  finishEventBuffer(copy);
  freeClipboard();
  // The clipboard is replaced only once every event has been copied; it stays afterwards, so a
  // later "paste" reuses the file's events.
  clipboard() = copy;
  return true;
}

bool runPasteFrom(Document& doc, EditArgs& args, std::string* error) {
  std::string path;
  PasteOptions options;
  if (!args.takeWord("FILE", &path, error) || !takePasteOptions(args, &options, error))
    return false;
  if (!copyFileToClipboard(path, error)) return false;
  return finished(paste(doc, options.destination, options.merge), error);
}

// ---- division, format, undo, redo: the Header panel's Apply, Edit > Undo and Redo ----

bool runDivision(Document& doc, EditArgs& args, std::string* error) {
  long long division = 0;
  // N must lie in 1..8192; format 0 stays 0 and any other format is applied as 1.
  if (!args.takeInt("N", 1, 8192, &division, error)) return false;
  // A format 2 song becomes format 1, as the panel's Apply makes it.
  if (!applyHeader(doc, division, doc.song.format == 0 ? 0 : 1).isDone() ||
      doc.song.division != division)
    return fail(error, "refused");
  return true;
}

bool runFormat(Document& doc, EditArgs& args, std::string* error) {
  long long format = 0;
  if (!args.takeInt("FORMAT", 0, 1, &format, error)) return false;
  // Likewise the format must end up as the one asked for.
  if (!applyHeader(doc, doc.song.division, static_cast<int>(format)).isDone() ||
      doc.song.format != format)
    return fail(error, "refused");
  return true;
}

bool runUndo(Document& doc, EditArgs&, std::string* error) {
  // Checked first so that an empty history gets its own message rather than "refused".
  if (!canUndo(doc)) return fail(error, "nothing to undo");
  return undo(doc) || fail(error, "refused");
}

bool runRedo(Document& doc, EditArgs&, std::string* error) {
  if (!canRedo(doc)) return fail(error, "nothing to redo");
  return redo(doc) || fail(error, "refused");
}

// Registered at static initialisation; && stops at the first false, so a name that is already
// taken leaves every later operation here unregistered.
const bool registered =
    registerEditOperation("delete", "delete [--keep-time]", runDelete) &&
    registerEditOperation("clear", "clear", runClear) &&
    registerEditOperation("slide", "slide [--keep-time]", runSlide) &&
    registerEditOperation("transpose", "transpose AMOUNT [--clip]", runTranspose) &&
    registerEditOperation("velocity", "velocity START END [--absolute]", runVelocity) &&
    registerEditOperation("chord", "chord SOURCE CONTROLLER:TYPE:DEPTH... [--remove-old]",
                          runChord) &&
    registerEditOperation("copy", "copy", runCopy) &&
    registerEditOperation("paste", "paste [--replace|--slide|--blend] [--to-current]",
                          runPaste) &&
    registerEditOperation("paste-from",
                          "paste-from FILE [--replace|--slide|--blend] [--to-current]",
                          runPasteFrom) &&
    registerEditOperation("division", "division N", runDivision) &&
    registerEditOperation("format", "format 0|1", runFormat) &&
    registerEditOperation("undo", "undo", runUndo) &&
    registerEditOperation("redo", "redo", runRedo);

// The options' raw words; they are read only after the song loads, as positions depend on its
// timing.
struct GlobalOptions {
  std::string in;
  std::string out;
  std::string from, thru, at, tracks, currentTrack;
  std::string only, channels;
};

// Applied in this order: mark, selected tracks, current track, filters, and --at last.
bool applyOptions(Document& doc, const GlobalOptions& options, std::string* error) {
  uint32_t tick = 0;
  // In the editor an empty or reversed mark means the whole song; here a range must be real. A
  // missing --from is the song's start, a missing --thru its end (past its last event).
  if (!options.from.empty() || !options.thru.empty()) {
    uint32_t from = 0;
    uint32_t thru = 0;
    if (!options.from.empty() && !parsePositionWord(doc, options.from, &from))
      return fail(error, "--from: not a position: \"" + options.from + "\"");
    if (options.thru.empty()) {
      thru = std::max(doc.song.lastEvent->tick, from);
      // Without --thru the range ends just past the last event or --from, whichever is later: last
      // event at 1920 and --from 0 give thru 1921.
      if (thru < UINT32_MAX) ++thru;
    } else if (!parsePositionWord(doc, options.thru, &thru)) {
      return fail(error, "--thru: not a position: \"" + options.thru + "\"");
    }
    // thru is exclusive, so from == thru would mark nothing.
    if (from >= thru) {
      return fail(error, options.from.empty()
                             ? "--thru must lie after the start of the song"
                             : "--from must lie before --thru (which is not part of the range)");
    }
    doc.markFrom = from;
    doc.markThru = thru;
  }
  if (!options.tracks.empty()) {
    EditArgs list;
    size_t start = 0;
    // The <= also takes the piece after the last comma, so "3," gives "3" and an empty word, and
    // "1,2" gives "1" and "2".
    while (start <= options.tracks.size()) {
      size_t comma = options.tracks.find(',', start);
      if (comma == std::string::npos) comma = options.tracks.size();
      list.words.push_back(options.tracks.substr(start, comma - start));
      start = comma + 1;
    }
    while (!list.atEnd()) {
      long long track = 0;
      if (!list.takeInt("--tracks: a track", 0, doc.song.trackCount - 1, &track, error))
        return false;
      // Only sets the flag: tracks already marked selected in the document stay selected.
      doc.song.tracks[static_cast<size_t>(track)].flags |= trackSelected;
    }
  }
  if (!options.currentTrack.empty()) {
    EditArgs word;
    word.words = {options.currentTrack};
    long long track = 0;
    // The same track limits as --tracks: 0..trackCount-1.
    if (!word.takeInt("--current-track", 0, doc.song.trackCount - 1, &track, error))
      return false;
    doc.currentTrack = static_cast<int32_t>(track);
  }
  if (!applyFilterOptions(doc, options.only, options.channels, error)) return false;
  if (!options.at.empty()) {
    if (!parsePositionWord(doc, options.at, &tick))
      return fail(error, "--at: not a position: \"" + options.at + "\"");
    // Moved last, so it happens after the mark and filters are in place.
    goToTick(doc, tick);
  }
  return true;
}

int runEdit(const std::vector<std::string>& args) {
  Document doc;
  GlobalOptions options;
  size_t i = 0;
  // An option's value is skipped by ++i, so "-o copy" works, but a bare IN named like an operation
  // ends the options there.
  for (; i < args.size() && !isEditOperation(args[i]); ++i) {
    const std::string& word = args[i];
    std::string* value = word == "-o"                ? &options.out
                         : word == "--from"          ? &options.from
                         : word == "--thru"          ? &options.thru
                         : word == "--tracks"        ? &options.tracks
                         : word == "--current-track" ? &options.currentTrack
                         : word == "--at"            ? &options.at
                         : word == "--only"          ? &options.only
                         : word == "--channels"      ? &options.channels
                                                     : nullptr;
    if (value) {
      // A value that is missing or empty is a usage error.
      if (i + 1 >= args.size() || args[i + 1].empty()) return usageError(word + " needs a value");
      *value = args[++i];
    } else if (word.size() > 1 && word[0] == '-') {
      return usageError("unknown option " + word);
    } else if (options.in.empty()) {
      options.in = word;
    } else {
      return usageError("not an operation: " + word);
    }
  }
  if (options.in.empty()) return usageError("IN is missing");
  if (options.out.empty()) return usageError("-o OUT is missing");
  if (i == args.size()) return usageError("no OPERATION given");

  std::string reason;
  if (!loadSongFile(options.in, doc.song, &reason)) return failLoad(reason);
  reportWarnings(options.in, doc.song);
  std::string error;
  // Bad option values are command-line mistakes and exit 2.
  if (!applyOptions(doc, options, &error)) return usageError(error);
  // A range past the last event holds nothing: every range operation would do nothing, and the
  // edit would be written unchanged as though it had worked.
  if (!options.from.empty() && doc.markFrom > doc.song.lastEvent->tick) {
    std::fprintf(stderr, "edit: --from lies after the song's last event, at %s: the range holds "
                 "no events\n", lastEventText(doc.song).c_str());
    return 1;
  }

  CliHooks hooks;
  {
    doc.setHooks(&hooks);
    EditArgs operations;
    // Every word from the first operation name on belongs to the operations.
    operations.words.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    std::string lastName;
    while (!operations.atEnd()) {
      const std::string name = operations.words[operations.next++];
      EditOperation run = findEditOperation(name);
      if (!run) {
        // next == 1 means the very first word was not an operation; otherwise it is a leftover
        // word of the operation before.
        return usageError(operations.next == 1
                              ? "not an operation: " + name
                              : "unexpected word after " + lastName + ": " + name);
      }
      lastName = name;
      error.clear();
      bool done = false;
      // The operation runs inside runGuarded, which is given the document and the operation's
      // name.
      runGuarded(doc, name, [&] { done = run(doc, operations, &error); });
      // The command's own message says more than the operation's "refused".
      if (!hooks.errors.empty()) error = hooks.errors.front();
      // A wrong command line exits 2 through the usage text; other failures exit 1 below.
      if (!done && operations.commandLineWrong) return usageError(name + ": " + error);
      // Even an operation that reports success fails when the command showed an error box.
      if (!done || !hooks.errors.empty()) {
        std::fprintf(stderr, "edit: %s: %s\n", name.c_str(),
                     error.empty() ? "failed" : error.c_str());
        return 1;
      }
    }
  }
  // The editor never saves a song without events, and such a file could not be loaded again.
  if (doc.song.eventCount == 0) {
    std::fprintf(stderr, "edit: the edits leave the song without events: nothing written\n");
    return 1;
  }
  // A format-0 song that now has several tracks is saved as format 1, and that is reported on
  // stderr.
  settleFormatBeforeSaving(options.out, doc.song);
  if (!saveSongFile(options.out, doc.song, &reason)) return failSave(reason);
  return 0;
}

// Registers this subcommand at static initialisation under the name "edit".
const bool commandRegistered = registerCliCommand(
    "edit",
    "edit IN -o OUT [--from POS] [--thru POS] [--tracks N,N,...] [--current-track N] [--at POS] "
    "[--only KINDS] [--channels LIST] OPERATION...",
    runEdit);

}  // namespace

}  // namespace duzidu::cli
