/*
 * Runs a program directly through posix_spawn, with no shell, and collects what it printed. Its
 * standard input reads from /dev/null, and its output and errors go to files in a TempDir. runCli
 * waits for it to end and then reads those files back into a CliResult. TempDir makes a unique
 * folder under the system temp directory and removes it, with everything in it, when destroyed.
 * writeFile and readFile move whole byte images in and out of files.
 */
#include "support/cliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

extern char** environ;

namespace duzidu::test {

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

CliResult runCli(const std::string& cliPath, const std::vector<std::string>& args,
                 const std::string& stdoutPath) {
  TempDir capture;
  // When the caller gives a path, output goes to that file and is never read back, so out stays
  // empty.
  std::string outPath = stdoutPath.empty() ? capture.path("out") : stdoutPath;
  std::string errPath = capture.path("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(cliPath.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  CliResult result;
  // If the spawn fails, nothing is waited for and exitCode keeps its default of -1.
  if (posix_spawn(&pid, cliPath.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    // waitpid is retried until it succeeds, for example after a signal interrupts it.
    while (waitpid(pid, &status, 0) < 0) {
    }
    // A process ended by a signal reports 128 plus the signal number, as shells do: SIGKILL (9)
    // gives 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (stdoutPath.empty()) result.out = slurp(outPath);
  result.err = slurp(errPath);
  return result;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "duzidu-test-XXXXXX").string();
  // If mkdtemp fails, dir_ stays empty, so path() gives bare names relative to the current
  // directory and the destructor removes nothing.
  if (::mkdtemp(pattern.data())) dir_ = pattern;
}

TempDir::~TempDir() {
  // The error code keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace duzidu::test
