// duzidu-cli: the editor's file operations without a window.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/cliCommand.h"
#include "cli/cliOutput.h"

namespace duzidu::cli {

namespace {

struct Registered {
  const char* usage;
  CliCommand run;
};

std::map<std::string, Registered>& commands() {
  static std::map<std::string, Registered> table;
  return table;
}

int usage() {
  std::fprintf(stderr, "usage:\n");
  for (const auto& [name, command] : commands()) std::fprintf(stderr, "  duzidu-cli %s\n", command.usage);
  return 2;
}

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
  auto found = commands().find(argv[1]);
  if (found == commands().end()) {
    std::fprintf(stderr, "duzidu-cli: unknown command '%s'\n", argv[1]);
    return usage();
  }
  std::vector<std::string> args(argv + 2, argv + argc);
  return finishOutput(found->second.run(args));
}
