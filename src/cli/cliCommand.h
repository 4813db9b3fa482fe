// The command-line tool's subcommands register themselves here, one file each.
#pragma once

#include <string>
#include <vector>

namespace duzidu::cli {

// Runs a subcommand with the arguments after its name; returns the process exit code.
using CliCommand = int (*)(const std::vector<std::string>& args);

// Call from a static initialiser in the subcommand's own file:
//   static const bool registered = registerCliCommand("info", "info FILE", runInfo);
bool registerCliCommand(const char* name, const char* usage, CliCommand run);

// The system's messages for a failed load and save, printed to stderr with the reason.
int failLoad(const std::string& reason);
int failSave(const std::string& reason);

}  // namespace duzidu::cli
