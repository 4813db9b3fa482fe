// The playback thread against a real JACK server of the benchmark's own (dummy driver, 48 kHz,
// period 256 frames) through our JACK output to a receiver client that records the frame and the
// monotonic time of every message.
// - playbackAccuracy: an 8-second song of 2,000 notes on four channels (4,000 messages, a tick a
//   millisecond so every due time is exact) played 10 times: messages lost (by our output: sent
//   and never written into a period's buffer; after it: written, never received) or out of place,
//   the server's xruns and the receiver's late runs and missed periods; the error of each
//   message's frame interval from the one before against the file's interval (median and 99th
//   percentile, ms); |arrival - due| on the monotonic clock; the thread's CPU share.
// - chaseDelivery: a song with 10,000 chase messages before the start point and a note on it: the
//   messages the folded chase sends, how many arrived before the note, and when the note came.
// - loopSeam: a two-bar loop played 10 times: how far each pass's first note lands from one loop
//   length after the pass before, and whether the note held over the seam was ended there.
#ifdef DUZIDU_BENCH_JACK
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model/song.h"
#include "model/timing.h"
#include "playback/jackMidiOut.h"
#include "playback/player.h"
#include "playback/systemOutputs.h"
#include "playback/tickOrder.h"
#include "support/byteBuilder.h"
#include "support/jackReceiver.h"
#include "support/jackServer.h"

namespace duzidu::bench {

namespace {

constexpr int songNotes = 2000;
constexpr uint32_t songTicks = 8000;  // 8 s: 96 ticks per quarter at 96,000 us per quarter

void addTempo(Song& song) { test::addEvent(song, 0, 0, 0xFF, {0x01, 0x77, 0x00}, 0x51); }

void makeSong(Song& song) {
  clearSong(song);
  addTempo(song);
  for (int i = 0; i < songNotes; ++i) {
    uint32_t tick = static_cast<uint32_t>(static_cast<uint64_t>(i) * (songTicks - 48) / songNotes);
    int channel = i % 4;
    int key = 48 + (i * 7) % 36;
    test::addEvent(song, tick, channel + 1, uint8_t(0x90 + channel), {key, 90});
    test::addEvent(song, tick + 40, channel + 1, uint8_t(0x80 + channel), {key, 0});
  }
  test::readySong(song);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

// The JACK server, receiver and output for one benchmark; `ready` false when there is no jackd.
struct JackRig {
  Song& song;
  test::JackServer server;
  test::JackReceiver receiver;
  SteadyPlaybackClock clock;
  Player player;
  bool ready = false;
  JackRig(benchmark::State& state, Song& song) : song(song) {
    if (!server.running() || !receiver.open("bench-receiver")) {
      state.SkipWithError("no JACK server");
      return;
    }
    player.startOutput(systemOutputs(MidiApi::Jack, ""), &clock);
    player.setEngine(&player.systemEngine());
    ready = true;
  }
  size_t queued() const {
    size_t count = 0;
    for (const OutputPort& port : player.output.outputPorts) count += port.out->queued();
    return count;
  }
  // Messages our JACK outputs wrote into the server's buffers.
  size_t delivered() const {
    size_t count = 0;
    for (const OutputPort& port : player.output.outputPorts)
      if (const auto* jack = dynamic_cast<const JackMidiOut*>(port.out.get()))
        count += jack->delivered();
    return count;
  }
  // The most the playback thread handed a message over after its due time.
  double sentLateMs() const {
    double late = 0;
    for (const OutputPort& port : player.output.outputPorts)
      if (const auto* jack = dynamic_cast<const JackMidiOut*>(port.out.get()))
        late = std::max(late, jack->sentLateMs());
    return late;
  }
  // Plays from `startTick` to the end and waits until the output has delivered everything.
  void play(uint32_t startTick) {
    player.start(song, startTick);
    while (player.playing) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    player.waitForThread();
    while (queued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  ~JackRig() {
    player.stopOutput();
    player.setEngine(nullptr);
    clearSong(song);
  }
};

void playbackAccuracy(benchmark::State& state) {
  Song song;
  JackRig rig(state, song);
  if (!rig.ready) return;
  makeSong(song);
  std::vector<uint32_t> due;
  std::vector<std::vector<uint8_t>> expected;
  // In the order playback sends them: within a tick, Note Offs before Note Ons.
  std::vector<const Event*> tick;
  for (const Event* e = song.firstEvent; e;) {
    tick.clear();
    for (const uint32_t at = e->tick; e && e->tick == at; e = e->next()) tick.push_back(e);
    orderTickEvents(tick);
    for (const Event* played : tick)
      if (played->status < 0xF0) {
        due.push_back(played->timeMs);
        expected.push_back({played->status, played->data()[0], played->data()[1]});
      }
  }
  const double framesPerMs = rig.receiver.sampleRate() / 1000.0;
  std::vector<double> intervalErrors, wallErrors;
  size_t lost = 0, lostByOutput = 0, misplaced = 0;
  double cpuShare = 0;
  int plays = 0;
  for (auto _ : state) {
    for (int run = 0; run < 10; ++run, ++plays) {
      size_t before = rig.receiver.count(), deliveredBefore = rig.delivered();
      rig.play(0);
      std::vector<test::ReceivedMessage> got = rig.receiver.messages();
      size_t first = before + 32;  // past the resets
      size_t arrived = got.size() - before, delivered = rig.delivered() - deliveredBefore;
      const size_t sent = 32 + due.size() + 32;
      if (delivered < sent) lostByOutput += sent - delivered;
      if (arrived < sent) {
        lost += sent - arrived;
        continue;
      }
      // Every message in its place: a message lost and another arriving twice would cancel out.
      for (size_t i = 0; i < due.size(); ++i)
        if (got[first + i].bytes != expected[i]) ++misplaced;
      double originUs = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                rig.clock.origin().time_since_epoch())
                                                .count());
      double timedStartMs = originUs / 1000.0 + (rig.player.clockBase - 1);
      for (size_t i = 0; i < due.size(); ++i) {
        double arrivalMs = static_cast<double>(got[first + i].micros) / 1000.0;
        wallErrors.push_back(std::fabs(arrivalMs - (timedStartMs + due[i])));
        if (i == 0) continue;
        double frames = static_cast<double>(got[first + i].frame - got[first + i - 1].frame);
        intervalErrors.push_back(std::fabs(frames / framesPerMs - (due[i] - due[i - 1])));
      }
      cpuShare +=
          static_cast<double>(rig.player.playbackCpuMicros) / 1000.0 / (due.back() - due.front());
    }
  }
  state.counters["plays"] = plays;
  state.counters["messages"] = static_cast<double>(due.size());
  state.counters["lost"] = static_cast<double>(lost);
  state.counters["lost_by_output"] = static_cast<double>(lostByOutput);
  state.counters["sent_late_max_ms"] = rig.sentLateMs();
  state.counters["frame_clock_swing_ms"] = rig.receiver.frameClockSwingMs();
  state.counters["receiver_late_runs"] = static_cast<double>(rig.receiver.lateRuns());
  state.counters["receiver_missed_periods"] = static_cast<double>(rig.receiver.missedPeriods());
  state.counters["misplaced"] = static_cast<double>(misplaced);
  state.counters["xruns"] = static_cast<double>(rig.receiver.xruns());
  state.counters["interval_median_ms"] = percentile(intervalErrors, 0.5);
  state.counters["interval_p99_ms"] = percentile(intervalErrors, 0.99);
  const double twoFrames = 2 / framesPerMs;
  state.counters["within_2_frames_percent"] =
      intervalErrors.empty() ? 0
                             : 100.0 *
                                   std::count_if(intervalErrors.begin(), intervalErrors.end(),
                                                 [&](double e) { return e <= twoFrames; }) /
                                   static_cast<double>(intervalErrors.size());
  state.counters["wall_median_ms"] = percentile(wallErrors, 0.5);
  state.counters["wall_p99_ms"] = percentile(wallErrors, 0.99);
  state.counters["period_ms"] = rig.receiver.periodFrames() / framesPerMs;
  state.counters["cpu_percent"] = plays ? 100 * cpuShare / plays : 0;
}

BENCHMARK(playbackAccuracy)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void chaseDelivery(benchmark::State& state) {
  Song song;
  JackRig rig(state, song);
  if (!rig.ready) return;
  // 10,000 chase messages on 16 channels: controllers 0-119 over and over, programs, bends,
  // pressure, and RPN entries (which are never folded).
  clearSong(song);
  addTempo(song);
  size_t chaseMessages = 0, parameterEntries = 0;
  std::set<std::pair<int, int>> slots;  // channel, controller (128+: program, pressure, bend)
  for (uint32_t i = 0; chaseMessages < 10000; ++i) {
    int channel = static_cast<int>(i % 16);
    uint8_t control = static_cast<uint8_t>(0xB0 + channel);
    int kind = static_cast<int>(i / 16 % 130);
    if (kind < 120) {
      if (kind == 6 || kind == 38 || (kind >= 96 && kind <= 101)) continue;
      test::addEvent(song, 1 + i / 64, channel + 1, control, {kind, int(i % 128)});
      slots.insert({channel, kind});
    } else if (kind < 124) {
      test::addEvent(song, 1 + i / 64, channel + 1, control, {101, 0});
      test::addEvent(song, 1 + i / 64, channel + 1, control, {100, 0});
      test::addEvent(song, 1 + i / 64, channel + 1, control, {6, 2});
      chaseMessages += 2;
      parameterEntries += 3;
    } else if (kind < 126) {
      test::addEvent(song, 1 + i / 64, channel + 1, uint8_t(0xE0 + channel), {0, 64});
      slots.insert({channel, 130});
    } else {
      test::addEvent(song, 1 + i / 64, channel + 1, uint8_t(0xD0 + channel), {int(i % 128)});
      slots.insert({channel, 129});
    }
    ++chaseMessages;
  }
  const uint32_t startTick = 2000;
  test::addEvent(song, startTick, 1, 0x90, {60, 100});
  test::addEvent(song, startTick + 10, 1, 0x80, {60, 0});
  test::readySong(song);
  const size_t folded = slots.size() + parameterEntries;

  double beforeNote = 0, noteAfterMs = 0, complete = 0;
  for (auto _ : state) {
    size_t before = rig.receiver.count();
    auto started = std::chrono::steady_clock::now();
    rig.play(startTick);
    std::vector<test::ReceivedMessage> got = rig.receiver.messages();
    size_t note = before;
    while (note < got.size() && got[note].bytes != std::vector<uint8_t>{0x90, 60, 100}) ++note;
    beforeNote = static_cast<double>(note - before - 32);  // past the first resets
    if (note < got.size()) {
      double startedUs = static_cast<double>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                 started.time_since_epoch())
                                                 .count());
      noteAfterMs = (static_cast<double>(got[note].micros) - startedUs) / 1000.0;
      complete = beforeNote == static_cast<double>(folded) ? 1 : 0;
    }
  }
  state.counters["chase_in_song"] = static_cast<double>(chaseMessages);
  state.counters["chase_folded"] = static_cast<double>(folded);
  state.counters["arrived_before_note"] = beforeNote;
  state.counters["complete"] = complete;
  state.counters["note_after_ms"] = noteAfterMs;
}

BENCHMARK(chaseDelivery)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The loop seam: two bars of 500 ms each looped 10 times, a chase before the range (a program
// with its bank, volume, an RPN bend range and a bend on four channels), a note on every eighth
// and one held over the seam. The seam error is, for each pass after the first, how far its first
// note lands from one loop length after the first note of the pass before: by frames and by the
// monotonic clock of the receiver's periods.
void loopSeam(benchmark::State& state) {
  Song song;
  JackRig rig(state, song);
  if (!rig.ready) return;
  clearSong(song);
  test::addEvent(song, 0, 0, 0xFF, {0x01, 0xE8, 0x48}, 0x51);  // 125,000 us a quarter
  for (int channel = 0; channel < 4; ++channel) {
    int track = channel + 1;
    auto control = static_cast<uint8_t>(0xB0 + channel);
    test::addEvent(song, 0, track, control, {0, 1});
    test::addEvent(song, 0, track, uint8_t(0xC0 + channel), {10 + channel});
    test::addEvent(song, 0, track, control, {7, 100});
    for (int rpn : {101, 100}) test::addEvent(song, 0, track, control, {rpn, 0});
    test::addEvent(song, 0, track, control, {6, 12});
    test::addEvent(song, 0, track, uint8_t(0xE0 + channel), {0, 70});
  }
  const uint32_t from = 384, thru = 3 * 384, loopMs = 1000;
  for (uint32_t tick = from; tick < thru; tick += 48) {
    test::addEvent(song, tick, 1, 0x90, {60, 90});
    test::addEvent(song, tick + 24, 1, 0x80, {60, 0});
  }
  test::addEvent(song, thru - 24, 2, 0x91, {48, 90});  // held over the seam
  test::addEvent(song, thru + 96, 2, 0x81, {48, 0});
  test::readySong(song);

  std::vector<double> frameErrors, wallErrors;
  size_t seams = 0, unended = 0;
  const double framesPerMs = rig.receiver.sampleRate() / 1000.0;
  for (auto _ : state) {
    size_t before = rig.receiver.count();
    rig.player.start(song, from, {from, thru, true});
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * loopMs + 300));
    rig.player.stop();
    while (rig.queued() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::vector<test::ReceivedMessage> got = rig.receiver.messages();
    // A pass holds 16 notes on channel 1: every 16th starts a pass.
    const test::ReceivedMessage* previous = nullptr;
    bool held = false;
    size_t notes = 0;
    for (size_t i = before; i < got.size(); ++i) {
      const auto& bytes = got[i].bytes;
      if (bytes == std::vector<uint8_t>{0x91, 48, 90}) held = true;
      if (bytes == std::vector<uint8_t>{0x81, 48, 0}) held = false;
      if (bytes != std::vector<uint8_t>{0x90, 60, 90}) continue;
      if (notes++ % 16 != 0) continue;
      if (previous) {
        ++seams;
        if (held) ++unended;
        frameErrors.push_back(
            std::fabs(static_cast<double>(got[i].frame - previous->frame) / framesPerMs - loopMs));
        wallErrors.push_back(
            std::fabs(static_cast<double>(got[i].micros - previous->micros) / 1000.0 - loopMs));
      }
      previous = &got[i];
    }
  }
  state.counters["seams"] = static_cast<double>(seams);
  state.counters["held_over_seam"] = static_cast<double>(unended);
  state.counters["frame_error_median_ms"] = percentile(frameErrors, 0.5);
  state.counters["frame_error_max_ms"] = percentile(frameErrors, 1.0);
  state.counters["wall_error_median_ms"] = percentile(wallErrors, 0.5);
  state.counters["wall_error_max_ms"] = percentile(wallErrors, 1.0);
  state.counters["period_ms"] = rig.receiver.periodFrames() / framesPerMs;
  state.counters["xruns"] = static_cast<double>(rig.receiver.xruns());
}

BENCHMARK(loopSeam)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

}  // namespace duzidu::bench
#endif
