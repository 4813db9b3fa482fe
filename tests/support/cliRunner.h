// Runs the built duzidu-cli (path from DUZIDU_CLI_PATH) for end-to-end tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace duzidu::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the tool with these arguments (no shell involved) and collects its output. With
// `stdoutPath`, standard output goes to that file instead (and `out` stays empty).
CliResult runCli(const std::string& cliPath, const std::vector<std::string>& args,
                 const std::string& stdoutPath = "");

// A fresh folder for one test's files, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

}  // namespace duzidu::test
