// Quantize and Humanize as operations of `edit`, on the notes of the range:
//   quantize GRID [--strength P] [--swing P] [--ends|--lengths] [--controllers]
//   humanize [--time T] [--velocity V] [--seed N]
// GRID is bar, beat, or a note value 1/1 ... 1/64 with "t" for triplets or "." for dotted
// ("1/16", "1/8t", "1/4."). Humanize's seed is 1 unless given, so a run can be repeated.
#include <string>

#include "cli/editCommand.h"
#include "document/editResult.h"
#include "edit/humanize.h"
#include "edit/quantize.h"
#include "platform/failure.h"

namespace duzidu::cli {

namespace {

// The command's own reason says what a refusal was about.
bool finishedWith(const EditResult& result, std::string* error) {
  return result.isDone() || fail(error, result.reason.empty() ? "refused" : result.reason);
}

// A percentage option's value, within [0, max].
bool takePercent(EditArgs& args, const char* what, long long max, int32_t* value,
                 std::string* error) {
  if (args.atEnd()) return args.wrongOption(std::string(what) + " needs a value", error);
  long long number = 0;
  if (!args.takeInt(what, 0, max, &number, error)) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

bool runQuantize(Document& doc, EditArgs& args, std::string* error) {
  std::string word;
  if (!args.takeWord("GRID", &word, error)) return false;
  QuantizeSettings settings;
  if (!parseQuantizeGrid(word, &settings.grid))
    return fail(error, "GRID is bar, beat or a note value 1/1 ... 1/64, with t for triplets or . "
                       "for dotted (1/16, 1/8t, 1/4.), not \"" + word + "\"");
  bool ends = false;
  bool lengths = false;
  while (!args.atEnd() && !args.atOperation()) {
    if (args.takeFlag("--strength")) {
      if (!takePercent(args, "--strength", 100, &settings.strength, error)) return false;
    } else if (args.takeFlag("--swing")) {
      if (!takePercent(args, "--swing", 75, &settings.swing, error)) return false;
    } else if (args.takeFlag("--ends")) {
      ends = true;
    } else if (args.takeFlag("--lengths")) {
      lengths = true;
    } else if (args.takeFlag("--controllers")) {
      settings.controllers = true;
    } else {
      return args.wrongOption("unknown option " + args.peek(), error);
    }
  }
  if (ends && lengths) return fail(error, "only one of --ends and --lengths");
  settings.ends = ends      ? NoteEnds::ToGrid
                  : lengths ? NoteEnds::GridLength
                            : NoteEnds::FollowStart;
  return finishedWith(quantize(doc, markedRange(doc), settings), error);
}

bool runHumanize(Document& doc, EditArgs& args, std::string* error) {
  HumanizeSettings settings;
  while (!args.atEnd() && !args.atOperation()) {
    const std::string option = args.peek();
    long long value = 0;
    if (args.takeFlag("--time")) {
      if (!args.takeInt("--time", 0, humanizeTimeLimit, &value, error)) return false;
      settings.time = static_cast<int32_t>(value);
    } else if (args.takeFlag("--velocity")) {
      if (!args.takeInt("--velocity", 0, 127, &value, error)) return false;
      settings.velocity = static_cast<int32_t>(value);
    } else if (args.takeFlag("--seed")) {
      if (!args.takeInt("--seed", 0, humanizeSeedLimit, &value, error)) return false;
      settings.seed = static_cast<int32_t>(value);
    } else {
      return args.wrongOption("unknown option " + option, error);
    }
  }
  return finishedWith(humanize(doc, markedRange(doc), settings), error);
}

const bool registered =
    registerEditOperation("quantize",
                          "quantize GRID [--strength P] [--swing P] [--ends|--lengths] "
                          "[--controllers]",
                          runQuantize) &&
    registerEditOperation("humanize", "humanize [--time T] [--velocity V] [--seed N]",
                          runHumanize);

}  // namespace

}  // namespace duzidu::cli
