// Rendering a song to a WAV file through the built-in synthesizer, and the live port's CPU use.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "playback/builtinSynth.h"
#include "playback/songRender.h"
#include "playback/wavWriter.h"
#include "songGenerator.h"

namespace duzidu::bench {

namespace {

// Appends one channel message; the mask 0xE0 == 0xC0 catches statuses 0xC0 to 0xDF (program change
// and channel pressure), which carry one data byte, so `d1` is dropped for them and every other
// status keeps both.
void add(Song& song, uint32_t tick, int track, uint8_t status, uint8_t d0, uint8_t d1) {
  const uint8_t data[2] = {d0, d1};
  appendEvent(song, makeEvent(tick, track, status, 0, data, (status & 0xE0) == 0xC0 ? 1 : 2));
}

// A Note On at `tick` and its Note Off `length` ticks later with release velocity 64; `channel` is
// ORed into the status, so it must stay within 0 to 15.
void note(Song& song, uint32_t tick, uint32_t length, int track, uint8_t channel, uint8_t key,
          uint8_t velocity) {
  add(song, tick, track, static_cast<uint8_t>(0x90 | channel), key, velocity);
  add(song, tick + length, track, static_cast<uint8_t>(0x80 | channel), key, 64);
}

// A band at 120 beats a minute in 4/4 for `bars` bars: drums, bass, piano chords, a string pad
// and a melody, each with its program, volume, pan and reverb set at the start.
void generateBandSong(Song& song, uint32_t bars) {
  clearSong(song);
  song.format = 1;
  song.division = 480;
  // Track 0 keeps the tempo event; tracks 1 to 5 take the five parts below.
  insertTracks(song, 0, 6);
  const uint8_t tempo[3] = {0x07, 0xA1, 0x20};
  appendEvent(song, makeEvent(0, 0, statusMeta, metaTempo, tempo, 3));
  struct Part {
    uint8_t channel, program, pan;
  } parts[] = {{9, 0, 64}, {0, 33, 64}, {1, 0, 40}, {2, 48, 90}, {3, 73, 70}};
  for (int t = 1; t <= 5; ++t) {
    const Part& p = parts[t - 1];
    add(song, 0, t, static_cast<uint8_t>(0xC0 | p.channel), p.program, 0);
    add(song, 0, t, static_cast<uint8_t>(0xB0 | p.channel), 7, 100);
    add(song, 0, t, static_cast<uint8_t>(0xB0 | p.channel), 10, p.pan);
    add(song, 0, t, static_cast<uint8_t>(0xB0 | p.channel), 91, 40);
  }
  const uint8_t roots[4] = {48, 53, 55, 45};  // C F G A minor
  uint32_t seed = 2024;
  for (uint32_t bar = 0; bar < bars; ++bar) {
    // At 480 ticks a quarter, a 4/4 bar is 1920 ticks and an eighth 240: bar 2, eighth 3 starts at
    // 3840 + 720 = 4560.
    uint32_t at = bar * 1920;
    uint8_t root = roots[bar % 4];
    for (uint32_t eighth = 0; eighth < 8; ++eighth) {
      uint32_t tick = at + eighth * 240;
      note(song, tick, 120, 1, 9, 42, 70);                            // hi-hat
      // Kick on eighths 0 and 4 and snare on 2 and 6 put them on beats 1 and 3 and on 2 and 4.
      if (eighth % 4 == 0) note(song, tick, 120, 1, 9, 36, 110);      // kick
      if (eighth % 4 == 2) note(song, tick, 120, 1, 9, 38, 100);      // snare
      // A linear congruential step from a fixed seed, so every run writes the same melody; bits
      // from 16 up, taken mod 5, pick a degree of the five-note scale two octaves above the root.
      seed = seed * 1103515245 + 12345;
      uint8_t step = static_cast<uint8_t>((seed >> 16) % 5);
      const uint8_t scale[5] = {0, 2, 4, 7, 9};
      note(song, tick, 220, 5, 3, static_cast<uint8_t>(root + 24 + scale[step]), 90);
    }
    for (uint32_t beat = 0; beat < 4; ++beat) {
      // Bass on each beat an octave below the root, 440 of the beat's 480 ticks.
      note(song, at + beat * 480, 440, 2, 0, static_cast<uint8_t>(root - 12), 100);
    }
    for (uint32_t half = 0; half < 2; ++half) {
      for (uint8_t interval : {0, 4, 7}) {
        note(song, at + half * 960, 900, 3, 1, static_cast<uint8_t>(root + 12 + interval), 80);
      }
    }
    for (uint8_t interval : {0, 7, 16}) {
      // The pad is held 1900 of the bar's 1920 ticks, so it ends before the next bar's pad starts.
      note(song, at, 1900, 4, 2, static_cast<uint8_t>(root + interval), 60);
    }
  }
  reloadAsFromFile(song);
}

// 90 bars of 4 beats are 360 beats, 180 seconds at 120 beats a minute.
constexpr uint32_t threeMinutes = 90;  // bars at 120 beats a minute

std::string scratchFile(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// The whole song through the transport, the playback thread and the synthesizer into a WAV.
void renderToWav(benchmark::State& state) {
  Song song;
  std::string font = findSoundFont();
  if (font.empty()) {
    state.SkipWithError("no General MIDI sound font installed");
    return;
  }
  generateBandSong(song, threeMinutes);
  // The song's length with the render tail; the x_realtime counter below divides it by the time
  // each render took, so 180 s rendered in 9 s reads 20.
  double songSeconds = (song.lastEvent->timeMs + renderTailMs) / 1000.0;
  std::string out = scratchFile("duzidu-render-bench.wav");
  int rate = static_cast<int>(state.range(0));
  Player player;
  for (auto _ : state) {
    // A fresh synthesizer and writer on each iteration, so each render starts from silence into
    // the same file.
    BuiltinSynth synth;
    WavWriter wav;
    if (!synth.openOffline(font, rate) || !wav.open(out, rate) ||
        !renderSong(player, song, synth, wav, 0, rate) || !wav.finish()) {
      state.SkipWithError("render failed");
      break;
    }
  }
  std::filesystem::remove(out);
  state.counters["x_realtime"] = benchmark::Counter(songSeconds, benchmark::Counter::kIsIterationInvariantRate);
  clearSong(song);
}
BENCHMARK(renderToWav)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// User plus system time of the whole process, the synthesizer's threads included.
double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The live port playing in real time (FluidSynth's "file" driver paces itself like a sound
// card): the share of one core the process uses while the song plays.
void livePortCpu(benchmark::State& state) {
  Song song;
  std::string font = findSoundFont();
  if (font.empty()) {
    state.SkipWithError("no General MIDI sound font installed");
    return;
  }
  generateBandSong(song, 8);  // 16 seconds
  std::string out = scratchFile("duzidu-live-bench.wav");
  SynthSettings settings;
  settings.soundFont = font;
  settings.audioDriver = "file";
  settings.audioOptions = {{"audio.file.name", out}, {"audio.file.type", "raw"}};
  double share = 0;
  for (auto _ : state) {
    BuiltinSynth synth;
    if (!synth.prepareLive(settings) || !synth.startLive()) {
      state.SkipWithError("the live port did not start");
      break;
    }
    auto start = std::chrono::steady_clock::now();
    double cpuStart = cpuSeconds();
    for (Event* e = song.firstEvent; e; e = e->next()) {
      // Only channel messages, 0x80 to 0xEF, are sent; meta and system events are skipped.
      if (e->status < 0x80 || e->status > 0xEF) continue;
      // Each message waits for its own time from the start, so an event at 500 ms goes out half a
      // second in.
      std::this_thread::sleep_until(start + std::chrono::milliseconds(e->timeMs));
      // A one-byte message is padded with 0, but only `length + 1` bytes are sent.
      uint8_t bytes[3] = {e->status, e->data()[0], e->length > 1 ? e->data()[1] : uint8_t{0}};
      synth.send(bytes, e->length + 1);
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // CPU over wall time: 1.6 s of CPU over 16 s gives 0.1, reported as 10 percent.
    share = (cpuSeconds() - cpuStart) / wall;
    synth.stopLive();
  }
  std::filesystem::remove(out);
  state.counters["cpu_percent"] = 100 * share;
  clearSong(song);
}
BENCHMARK(livePortCpu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

}  // namespace duzidu::bench
