// The tool ends with the song, at its End of Track, not at its last event: a song of one half-second
// note whose End of Track lies 2 s after the note's end (2.5 s in all).
// - cliPlayEnd (needs jackd): `duzidu-cli play` through JACK to a receiver of the benchmark's own;
//   the time from the spawn to the exit, from the spawn to the note's arrival (the song's start),
//   from the song's end (its start plus 2.5 s) to the arrival of the resets the tool sends at its
//   end, and from the song's end to the exit.
// - cliRenderEnd: `duzidu-cli render`; the WAV's length less the render's tail against the song's
//   length.
#ifdef DUZIDU_CLI_PATH

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/smfFile.h"
#include "model/song.h"
#include "playback/songRender.h"
#ifdef DUZIDU_BENCH_JACK
#include "support/jackReceiver.h"
#include "support/jackServer.h"
#endif

extern char** environ;

namespace duzidu::bench {
namespace {

constexpr double songMs = 2500;

// A format-0 file at 120 bpm and 96 ticks a quarter: the note from 0 to 0.5 s, its track's End of
// Track at 2.5 s. Written byte by byte so that the end is the file's own.
std::string writeEndSong() {
  std::string path = (std::filesystem::temp_directory_path() /
                      ("duzidu-end-" + std::to_string(getpid()) + ".mid"))
                         .string();
  const unsigned char track[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500,000 us a quarter
                                 0x00, 0x90, 60,   100,                     // Note On at 0
                                 0x60, 0x80, 60,   0,                       // its Off at 96
                                 0x83, 0x00, 0xFF, 0x2F, 0x00};             // End at 96 + 384
  std::ofstream out(path, std::ios::binary);
  const unsigned char header[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                  'M', 'T', 'r', 'k', 0, 0, 0, sizeof track};
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(track), sizeof track);
  return path;
}

// Starts the tool with its output discarded; 0 when it cannot be started.
pid_t spawnCli(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

bool exitedWell(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double msSinceEpoch(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(t.time_since_epoch()).count();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

#ifdef DUZIDU_BENCH_JACK
void cliPlayEnd(benchmark::State& state) {
  test::JackServer server;
  test::JackReceiver receiver;
  if (!server.running() || !receiver.open("bench-receiver")) {
    state.SkipWithError("no JACK server");
    return;
  }
  const std::string song = writeEndSong();
  std::vector<double> totals, starts, resets, ends;
  for (auto _ : state) {
    size_t before = receiver.count();
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = spawnCli({DUZIDU_CLI_PATH, "play", song, "--api", "jack"});
    if (!pid || !exitedWell(pid)) {
      state.SkipWithError("play failed");
      break;
    }
    auto exited = std::chrono::steady_clock::now();
    std::vector<test::ReceivedMessage> got = receiver.messages();
    auto note = std::find_if(got.begin() + static_cast<std::ptrdiff_t>(before), got.end(),
                             [](const test::ReceivedMessage& m) {
                               return m.bytes == std::vector<uint8_t>{0x90, 60, 100};
                             });
    if (note == got.end()) {
      state.SkipWithError("the note never arrived");
      break;
    }
    double noteMs = static_cast<double>(note->micros) / 1000.0;
    totals.push_back(msSinceEpoch(exited) - msSinceEpoch(begin));
    starts.push_back(noteMs - msSinceEpoch(begin));
    resets.push_back(static_cast<double>(got.back().micros) / 1000.0 - (noteMs + songMs));
    ends.push_back(msSinceEpoch(exited) - (noteMs + songMs));
  }
  std::filesystem::remove(song);
  state.counters["song_ms"] = songMs;
  state.counters["spawn_to_exit_ms"] = median(totals);
  state.counters["spawn_to_song_start_ms"] = median(starts);
  state.counters["song_end_to_resets_ms"] = median(resets);
  state.counters["song_end_to_exit_ms"] = median(ends);
  state.counters["song_end_to_exit_worst_ms"] =
      ends.empty() ? 0 : *std::max_element(ends.begin(), ends.end());
}

BENCHMARK(cliPlayEnd)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// The frames of a 16-bit PCM WAV's data chunk over its rate, in ms; 0 when it is not one.
double wavLengthMs(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
  auto word = [&](size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
  };
  uint32_t rate = 0, blockAlign = 0;
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + word(at + 4, 4) + (word(at + 4, 4) & 1)) {
    std::string id(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                   bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
    if (id == "fmt " && at + 24 <= bytes.size()) {
      rate = word(at + 12, 4);
      blockAlign = word(at + 20, 2);
    }
    if (id == "data" && rate && blockAlign)
      return 1000.0 * (word(at + 4, 4) / blockAlign) / rate;
  }
  return 0;
}

void cliRenderEnd(benchmark::State& state) {
  const std::string song = writeEndSong();
  const std::string wav = song + ".wav";
  double lengthMs = 0;
  for (auto _ : state) {
    pid_t pid = spawnCli({DUZIDU_CLI_PATH, "render", song, wav});
    if (!pid || !exitedWell(pid)) {
      state.SkipWithError("render failed (no sound font?)");
      break;
    }
    lengthMs = wavLengthMs(wav);
  }
  std::filesystem::remove(song);
  std::filesystem::remove(wav);
  state.counters["song_ms"] = songMs;
  state.counters["wav_ms"] = lengthMs;
  state.counters["tail_ms"] = renderTailMs;
  state.counters["wav_less_tail_less_song_ms"] = lengthMs - renderTailMs - songMs;
}

BENCHMARK(cliRenderEnd)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace duzidu::bench

#endif
