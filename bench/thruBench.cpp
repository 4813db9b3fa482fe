// MIDI thru through a real JACK server of the benchmark's own (dummy driver, 48 kHz, period 256
// frames): a sender client plays 2,000 controller messages 7 ms apart into our JACK input, thru
// sends each on through our JACK output to a receiver client. thruLatency: for each message the
// frames from the one it was sent on to the one it arrived on, in ms (median, 99th percentile,
// largest), the messages lost, the server's xruns.
#ifdef DUZIDU_BENCH_JACK
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "playback/jackMidiIn.h"
#include "playback/jackMidiOut.h"
#include "playback/midiInput.h"
#include "playback/systemInputs.h"
#include "playback/thruOutput.h"
#include "support/jackReceiver.h"
#include "support/jackSender.h"
#include "support/jackServer.h"

namespace duzidu::bench {

namespace {

constexpr int thruMessages = 2000;

double thruPercentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

void thruLatency(benchmark::State& state) {
  test::JackServer server;
  test::JackSender sender;
  test::JackReceiver receiver;
  if (!server.running() || !sender.open("bench-keyboard") || !receiver.open("bench-receiver")) {
    state.SkipWithError("no JACK server");
    return;
  }
  MidiInput input;
  std::unique_ptr<MidiOut> out = openThruOutput(MidiApi::Jack, "bench-receiver:midi_in");
  if (!out || !input.open(std::make_unique<JackMidiIn>("bench-keyboard:midi_out"))) {
    state.SkipWithError("our JACK ports did not open");
    return;
  }
  input.thru.setChannel(3);
  input.thru.attach(out.get());
  const uint32_t rate = sender.sampleRate();
  std::vector<double> latencies;
  size_t lost = 0;
  for (auto _ : state) {
    std::vector<test::ScheduledMessage> phrase;
    // Spread over the periods' frames: 7 ms is not a whole number of periods.
    const uint64_t origin = sender.frameNow() + rate / 10;
    for (int i = 0; i < thruMessages; ++i)
      phrase.push_back({origin + static_cast<uint64_t>(i) * rate * 7 / 1000,
                        {0xB0, static_cast<uint8_t>(i & 0x7F), static_cast<uint8_t>(i >> 7)}});
    sender.play(phrase);
    while (!sender.done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<uint64_t> arrived(thruMessages, 0);
    for (const test::ReceivedMessage& m : receiver.messages())
      if (m.bytes.size() == 3 && m.bytes[0] == 0xB3) arrived[m.bytes[1] | (m.bytes[2] << 7)] = m.frame;
    for (int i = 0; i < thruMessages; ++i) {
      if (!arrived[i]) {
        ++lost;
        continue;
      }
      latencies.push_back(1000.0 * static_cast<double>(arrived[i] - sender.sentFrames()[i]) / rate);
    }
  }
  input.thru.attach(nullptr);
  input.close();
  state.counters["messages"] = thruMessages;
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["xruns"] = static_cast<double>(receiver.xruns());
  state.counters["latency_median_ms"] = thruPercentile(latencies, 0.5);
  state.counters["latency_p99_ms"] = thruPercentile(latencies, 0.99);
  state.counters["latency_max_ms"] = thruPercentile(latencies, 1.0);
  state.counters["period_ms"] = 1000.0 * sender.periodFrames() / rate;
}

BENCHMARK(thruLatency)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

}  // namespace duzidu::bench
#endif
