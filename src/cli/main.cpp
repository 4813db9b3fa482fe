// duzidu-cli: the editor's file operations without a window.
#include <cstdio>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cli/cliCommand.h"
#include "cli/cliOutput.h"
#include "cli/editCommand.h"
#include "cli/filterOptions.h"

namespace duzidu::cli {

namespace {

struct Registered {
  const char* usage;
  CliCommand run;
};

// The tool's one table, program-wide: each command file registers itself from a static initialiser.
std::map<std::string, Registered>& commands() {
  static std::map<std::string, Registered> table;
  return table;
}

std::string usageText() {
  std::string text = "usage:\n";
  for (const auto& [name, command] : commands())
    text += std::string("  duzidu-cli ") + command.usage + "\n";
  return text + "Run `duzidu-cli edit --help` for the edit operations.\n";
}

int usage() {
  std::fputs(usageText().c_str(), stderr);
  return 2;
}

bool asksForHelp(const std::string& word) { return word == "--help" || word == "-h"; }

}  // namespace

bool registerCliCommand(const char* name, const char* usage, CliCommand run) {
  return commands().emplace(name, Registered{usage, run}).second;
}

int failLoad(const std::string& reason) {
  std::fprintf(stderr, "Failed to load file. %s\n", reason.c_str());
  return 1;
}

int failSave(const std::string& reason) {
  std::fprintf(stderr, "Failed to save file. %s\n", reason.c_str());
  return 1;
}

}  // namespace duzidu::cli

int main(int argc, char** argv) {
  using namespace duzidu::cli;
  if (argc < 2) return usage();
  if (asksForHelp(argv[1])) {
    writeOut(usageText());
    return finishOutput(0);
  }
  auto found = commands().find(argv[1]);
  if (found == commands().end()) {
    std::fprintf(stderr, "duzidu-cli: unknown command '%s'\n", argv[1]);
    return usage();
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  // A command's help is its usage line; edit's also lists the operations.
  if (argc == 3 && asksForHelp(args[0])) {
    writeOut(std::string("usage: duzidu-cli ") + found->second.usage + "\n");
    if (found->first == "edit")
      writeOut("operations:\n" + editOperationUsage() + filterOptionsHelp());
    return finishOutput(0);
  }
  try {
    return finishOutput(found->second.run(args));
  } catch (const std::bad_alloc&) {
    // Reading and the operations say what ran short themselves; this is what is left (a listing).
    std::fprintf(stderr, "duzidu-cli: Not enough memory for %s.\n", argv[1]);
    return finishOutput(1);
  }
}
