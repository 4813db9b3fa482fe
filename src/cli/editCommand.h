// duzidu-cli edit: loads a song, runs operations on it in the order given, saves the result.
//
//   duzidu-cli edit IN -o OUT [--from POS] [--thru POS] [--tracks N,N,...] [--current-track N]
//                   [--at POS] [--only KINDS] [--channels LIST] OPERATION...
//
// The global options come before the first operation; every word from the first operation name on
// belongs to the operations. Each operation lives in its own src/cli/*.cpp file and registers
// itself with a static initialiser:
//
//   static bool runTranspose(EditArgs& args, std::string* error);
//   static const bool registered =
//       registerEditOperation("transpose", "transpose AMOUNT [--clip]", runTranspose);
//
// An operation is called with `args.next` just past its own name. It takes its arguments with the
// take* helpers below and calls the function of its command with them, as the menu command does
// with what its dialog gathered; a message the command shows with showError makes the operation
// fail with that text.
// Operations work on the command's document; the global options have been
// applied before the first operation runs.
//
// Return true when the operation did its work. Return false with `error` set (without the
// operation's name in front; the tool adds it) when the words are wrong or the command refused to
// run; the tool then prints the message to stderr, writes nothing and exits with 1, or with 2
// after wrongOption (an unknown option or one without its value), as for the global options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"

namespace duzidu::cli {

struct EditArgs {
  std::vector<std::string> words;  // the operations and their arguments
  size_t next = 0;                 // the next word to take
  // Set by wrongOption: the command line itself is wrong, so the tool exits 2, not 1.
  bool commandLineWrong = false;

  bool atEnd() const { return next >= words.size(); }
  // The next word without taking it; empty at the end.
  const std::string& peek() const;
  // True when the next word names a registered operation: where a list of arguments of variable
  // length ends.
  bool atOperation() const;

  // Each take* helper takes the next word when it fits. When it does not (or there is none), it
  // takes nothing, sets `error` to a message that names `what` (e.g. "AMOUNT") and returns false.
  bool takeWord(const char* what, std::string* word, std::string* error);
  // A decimal integer with an optional sign, the whole word, within [min, max].
  bool takeInt(const char* what, long long min, long long max, long long* value,
               std::string* error);
  // Takes the next word when it equals `flag` ("--clip") and returns true; otherwise false.
  bool takeFlag(const char* flag);
  // An unknown option, or an option without its value: sets `error` and commandLineWrong and
  // returns false.
  bool wrongOption(std::string reason, std::string* error);
};

using EditOperation = bool (*)(Document& doc, EditArgs& args, std::string* error);

// `usage` is the operation's syntax for the tool's usage text ("transpose AMOUNT [--clip]").
// Returns false when the name is taken already.
bool registerEditOperation(const char* name, const char* usage, EditOperation run);
bool isEditOperation(const std::string& name);
// Every operation's usage, one indented line each.
std::string editOperationUsage();

// The reading of a position word shared with the global options; false when it is not one.
bool parsePositionWord(Document& doc, const std::string& word, uint32_t* tick);

}  // namespace duzidu::cli
