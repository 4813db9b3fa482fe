/*
 * Turns MIDI input captured while armed into messages placed in song time. The input thread's
 * receive queues arrivals only while armed, and collect drains that queue on the window thread,
 * keeping only messages stamped at or after arm(). At the stop, passes maps each kept message's
 * arrival time through placeInTake to a loop pass and song time, then clears the kept list.
 */
#include "playback/recorder.h"

#include <algorithm>

namespace duzidu {

TakePlace placeInTake(const TakeClock& clock, MidiTime time) {
  int64_t since = std::chrono::duration_cast<std::chrono::milliseconds>(time - clock.songStart)
                      .count();
  // Played during the count-in, or just ahead of the beat: it belongs to the start.
  uint64_t elapsed = since > 0 ? static_cast<uint64_t>(since) : 0;
  // Looping applies only when the loop range is non-empty and the start lies inside it; otherwise
  // time runs straight on from startMs, clamped to 32 bits.
  const bool loop = clock.loopThruMs > clock.loopFromMs && clock.startMs >= clock.loopFromMs &&
                    clock.startMs < clock.loopThruMs;
  if (!loop) return {0, static_cast<uint32_t>(std::min<uint64_t>(clock.startMs + elapsed, UINT32_MAX))};
  const uint64_t first = clock.loopThruMs - clock.startMs;
  if (elapsed < first) return {0, static_cast<uint32_t>(clock.startMs + elapsed)};
  // Example: startMs 2000, loop 1000..3000 and elapsed 5500 give first 1000, after 4500 and length
  // 2000, so the message lands in pass 3 at 1500 ms.
  const uint64_t length = clock.loopThruMs - clock.loopFromMs;
  const uint64_t after = elapsed - first;
  return {static_cast<uint32_t>(1 + after / length),
          static_cast<uint32_t>(clock.loopFromMs + after % length)};
}

void Recorder::receive(const MidiArrival& arrival) {
  if (armed_.load(std::memory_order_acquire)) queue_.push(arrival);
}

void Recorder::arm() {
  disarm();
  collect();  // what queued before this take is not part of it
  kept_.clear();
  armedAt_ = std::chrono::steady_clock::now();
  armed_.store(true, std::memory_order_release);
}

void Recorder::collect() {
  TimedMessage message;
  while (queue_.pop(message)) {
    if (armed() && message.time >= armedAt_) kept_.push_back(std::move(message));
  }
}

std::vector<TakePass> Recorder::passes(const TakeClock& takeClock, MidiTime stopTime) {
  collect();
  const TakePlace stop = placeInTake(takeClock, stopTime);
  std::vector<TakePass> passes(stop.pass + 1);
  // Every pass before the stop's pass ran through to the loop end.
  for (size_t i = 0; i < stop.pass; ++i) passes[i].endMs = takeClock.loopThruMs;
  passes[stop.pass].endMs = stop.ms;
  for (TimedMessage& message : kept_) {
    if (message.time > stopTime) continue;
    TakePlace place = placeInTake(takeClock, message.time);
    passes[std::min(place.pass, stop.pass)].messages.push_back({place.ms, std::move(message.bytes)});
  }
  kept_.clear();
  std::erase_if(passes, [](const TakePass& pass) { return pass.messages.empty(); });
  return passes;
}

}  // namespace duzidu
