/*
 * Records MIDI from a JACK input port inside the realtime process callback, into a fixed array of
 * slots. The count is stored with release, so messages() and count() can read the filled slots
 * with acquire from another thread. Each run compares its period's start frame with the run before
 * to count missed periods and late runs. It also follows how far the server's frame count drifts
 * from its microsecond clock. close() deactivates the client before closing it, so no callback
 * runs on a closed client.
 */
#include "support/jackReceiver.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace duzidu::test {

JackReceiver::~JackReceiver() { close(); }

bool JackReceiver::open(const std::string& clientName) {
  client_ = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
  if (!client_) return false;
  port_ = jack_port_register(client_, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
  rate_ = jack_get_sample_rate(client_);
  // Any step that fails after the client opened closes it again, so a failed open leaves client_
  // null.
  if (!port_ || jack_set_process_callback(client_, process, this) != 0 ||
      jack_set_xrun_callback(client_, xrun, this) != 0 ||
      jack_activate(client_) != 0) {
    close();
    return false;
  }
  return true;
}

void JackReceiver::close() {
  if (!client_) return;
  jack_deactivate(client_);
  jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
}

int JackReceiver::process(uint32_t frames, void* arg) {
  auto* self = static_cast<JackReceiver*>(arg);
  void* buffer = jack_port_get_buffer(self->port_, frames);
  // This is the frame at which the current period began; a late run and the run after it see the
  // same value.
  uint64_t start = jack_last_frame_time(self->client_);
  // The dummy driver's frames fall behind real time on a loaded machine; the wall clock does not.
  uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                           std::chrono::steady_clock::now().time_since_epoch())
                                           .count());
  jack_nframes_t cycleFrame;
  jack_time_t cycleUs, nextUs;
  float periodUs;
  bool timed = jack_get_cycle_times(self->client_, &cycleFrame, &cycleUs, &nextUs, &periodUs) == 0;
  if (timed) {
    if (!self->ran_) {
      self->firstFrame_ = cycleFrame;
      self->firstUs_ = cycleUs;
    }
    // Casting the difference to 32 bits keeps a wrap of the server's 32-bit frame counter counting
    // forward. Worked example: at 48000 Hz, 48000 frames after the first period and 1,002,000 us
    // later gives a lag of 2000 us. The first run's lag is 0, so the minimum never rises above 0
    // and the maximum never falls below it.
    double frameUs = static_cast<double>(static_cast<uint32_t>(cycleFrame - self->firstFrame_)) *
                     1e6 / self->rate_;
    auto lag = static_cast<int64_t>(static_cast<double>(cycleUs - self->firstUs_) - frameUs);
    if (lag < self->minLagUs_.load(std::memory_order_relaxed))
      self->minLagUs_.store(lag, std::memory_order_relaxed);
    if (lag > self->maxLagUs_.load(std::memory_order_relaxed))
      self->maxLagUs_.store(lag, std::memory_order_relaxed);
  }
  uint32_t events = jack_midi_get_event_count(buffer);
  size_t n = self->count_.load(std::memory_order_relaxed);
  // Worked example with 256-frame periods: runs start at frames 1000, then 1512 (one period
  // counted missed), then 1512 again. The third run moves the second run's messages back 256
  // frames and takes the missed period off again.
  if (self->ran_ && start == self->lastStart_) {
    // The run before was late: it read the period before this one, which it had counted missed.
    for (size_t i = self->lastFirst_; i < n; ++i) {
      self->slots_[i].frame -= frames;
      if (self->slots_[i].periodMicros)
        self->slots_[i].periodMicros -= static_cast<uint64_t>(periodUs);
    }
    self->lateRuns_.fetch_add(1, std::memory_order_relaxed);
    if (self->lastMissed_ > 0) self->missedPeriods_.fetch_sub(1, std::memory_order_relaxed);
    self->lastMissed_ = 0;
  } else {
    // A gap of exactly one period gives 0; a start 512 frames after the last, with 256-frame
    // periods, counts one missed period.
    self->lastMissed_ = self->ran_ && start > self->lastStart_ + frames
                            ? static_cast<size_t>((start - self->lastStart_) / frames - 1)
                            : 0;
    self->missedPeriods_.fetch_add(self->lastMissed_, std::memory_order_relaxed);
  }
  self->ran_ = true;
  self->lastStart_ = start;
  self->lastFirst_ = n;
  // Once capacity slots are filled, further messages are dropped. Messages longer than maxBytes
  // keep only their first bytes.
  for (uint32_t i = 0; i < events && n < capacity; ++i) {
    jack_midi_event_t event;
    // An event JACK cannot read takes no slot.
    if (jack_midi_event_get(&event, buffer, i) != 0) continue;
    Slot& slot = self->slots_[n++];
    slot.frame = start + event.time;
    slot.micros = now;
    slot.periodMicros = timed ? cycleUs : 0;
    slot.size = static_cast<uint32_t>(std::min(event.size, maxBytes));
    std::memcpy(slot.bytes, event.buffer, slot.size);
  }
  // The release store publishes the slots written above before the new count becomes visible.
  self->count_.store(n, std::memory_order_release);
  return 0;
}

int JackReceiver::xrun(void* arg) {
  static_cast<JackReceiver*>(arg)->xruns_.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

std::vector<ReceivedMessage> JackReceiver::messages() const {
  size_t n = count_.load(std::memory_order_acquire);
  std::vector<ReceivedMessage> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i)
    out.push_back({slots_[i].frame, slots_[i].micros,
                   {slots_[i].bytes, slots_[i].bytes + slots_[i].size}, slots_[i].periodMicros});
  return out;
}

// Both queries give 0 while no client is open.
uint32_t JackReceiver::sampleRate() const { return client_ ? jack_get_sample_rate(client_) : 0; }

uint32_t JackReceiver::periodFrames() const { return client_ ? jack_get_buffer_size(client_) : 0; }

}  // namespace duzidu::test
