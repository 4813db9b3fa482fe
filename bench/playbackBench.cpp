// Scheduling accuracy of the playback thread against a real JACK server (the dummy driver at
// 48 kHz, a period of 256 frames): a 30-second song of 2,000 notes on four channels, played
// through RtMidi to a receiver client. Reports |arrival - due| of every message (median and 99th
// percentile, ms), both on the monotonic clock: due is the thread's clock at the start of the
// timed phase plus the message's time, arrival is when the receiver's cycle saw it.
// And the CPU time the thread used as a share of the song's length.
#ifdef DUZIDU_BENCH_JACK
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "model/song.h"
#include "model/timing.h"
#include "playback/midiOutput.h"
#include "playback/playbackEngines.h"
#include "playback/playbackThread.h"
#include "playback/systemRtmidi.h"
#include "playback/transport.h"
#include "support/byteBuilder.h"
#include "support/jackReceiver.h"
#include "support/jackServer.h"

namespace duzidu::bench {

namespace {

constexpr int songNotes = 2000;
constexpr uint32_t songTicks = 5760;  // 30 s at 120 bpm and 96 ticks per quarter

void makeSong() {
  clearSong(currentSong);
  for (int i = 0; i < songNotes; ++i) {
    uint32_t tick = static_cast<uint32_t>(static_cast<uint64_t>(i) * (songTicks - 48) / songNotes);
    int channel = i % 4;
    int key = 48 + (i * 7) % 36;
    test::addEvent(currentSong, tick, channel + 1, uint8_t(0x90 + channel), {key, 90});
    test::addEvent(currentSong, tick + 40, channel + 1, uint8_t(0x80 + channel), {key, 0});
  }
  test::readySong(currentSong);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

void playbackAccuracy(benchmark::State& state) {
  test::JackServer server(static_cast<int>(state.range(0)));
  test::JackReceiver receiver;
  if (!server.running() || !receiver.open("bench-receiver")) {
    state.SkipWithError("no JACK server");
    return;
  }
  makeSong();
  std::vector<uint32_t> due;
  for (Event* e = currentSong.firstEvent; e; e = e->next) due.push_back(e->timeMs);

  std::unique_ptr<SystemRtmidi> midi = makeSystemRtmidi(MidiApi::Jack, "");
  setRtmidi(midi.get());
  rtmidiReady = initMidiOutput() == rtmidiOk && portCount > 0;
  setPlaybackEngine(&systemPlaybackEngine());
  double rate = receiver.sampleRate();  // the song starts at time 0: due is its timeMs
  std::vector<double> errors;
  double cpuShare = 0;
  for (auto _ : state) {
    size_t before = receiver.count();
    startPlayback(0);
    while (playing) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    waitForPlaybackThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<test::ReceivedMessage> got = receiver.messages();
    // Past the 32 resets at each end.
    size_t first = before + 32;
    if (got.size() < first + due.size() + 32) {
      state.SkipWithError("messages were lost");
      break;
    }
    double originUs = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              midi->clockOrigin().time_since_epoch())
                                              .count());
    double timedStartMs = originUs / 1000.0 + (clockBase - 1);
    for (size_t i = 0; i < due.size(); ++i) {
      double arrivalMs = static_cast<double>(got[first + i].micros) / 1000.0;
      errors.push_back(std::fabs(arrivalMs - (timedStartMs + due[i])));
    }
    cpuShare = static_cast<double>(playbackCpuMicros) / 1000.0 / (due.back() - due.front());
  }
  state.counters["median_ms"] = percentile(errors, 0.5);
  state.counters["p99_ms"] = percentile(errors, 0.99);
  state.counters["period_ms"] = 1000.0 * receiver.periodFrames() / rate;
  state.counters["cpu_percent"] = 100 * cpuShare;
  state.counters["messages"] = static_cast<double>(due.size());
  shutdownMidiOutput();
  rtmidiReady = false;
  setPlaybackEngine(nullptr);
  setRtmidi(nullptr);
  clearSong(currentSong);
}

BENCHMARK(playbackAccuracy)->Arg(256)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

}  // namespace duzidu::bench
#endif
