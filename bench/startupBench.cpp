// Start-up of the desktop program on a big song: from process start to the first paint of the
// main window with the song loaded, against `duzidu-cli info` (read, sort, time) on the same file.
// Both run as child processes, so both pay for starting a process.
#if defined(DUZIDU_PATH) && defined(DUZIDU_CLI_PATH)

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "model/smfFile.h"
#include "songGenerator.h"

extern char** environ;

namespace duzidu::bench {
namespace {

constexpr uint32_t songEvents = 10000000;

const std::string& bigSongFile() {
  static const std::string path = [] {
    std::string file = (std::filesystem::temp_directory_path() /
                        ("duzidu-startup-" + std::to_string(getpid()) + ".mid"))
                           .string();
    Song song;
    generateSong(song, songEvents, 64);
    saveSongFile(file, song);
    std::atexit([] { std::filesystem::remove(bigSongFile()); });
    return file;
  }();
  return path;
}

// Runs the program to its end with its output discarded; false when it did not exit with 0.
bool run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> envText(extraEnv);
  for (char** e = environ; *e; ++e) envText.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : envText) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void timeRuns(benchmark::State& state, const std::vector<std::string>& args,
              const std::vector<std::string>& env) {
  const std::string& file = bigSongFile();
  std::vector<std::string> withFile(args);
  withFile.push_back(file);
  for (auto _ : state) {
    auto begin = std::chrono::steady_clock::now();
    if (!run(withFile, env)) state.SkipWithError("the program failed");
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
}

void cliInfo(benchmark::State& state) { timeRuns(state, {DUZIDU_CLI_PATH, "info"}, {}); }

void editorFirstPaint(benchmark::State& state) {
  std::string config = (std::filesystem::temp_directory_path() / "duzidu-startup-config").string();
  timeRuns(state, {DUZIDU_PATH},
           {"QT_QPA_PLATFORM=offscreen", "DUZIDU_QUIT_AFTER_FIRST_PAINT=1",
            "XDG_CONFIG_HOME=" + config});
}

BENCHMARK(cliInfo)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(editorFirstPaint)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace duzidu::bench

#endif
