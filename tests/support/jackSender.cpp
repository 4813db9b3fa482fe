/*
 * Plays a list of timed messages through a JACK output port. play() fills the list and then stores
 * playing_ with release, which lets the process callback start reading it. Each run, the callback
 * writes the messages due within the current period and records the frame each went out on. It
 * then publishes the sent count with release, so done() and sentFrames() can read the results from
 * another thread.
 */
#include "support/jackSender.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <cstring>

namespace duzidu::test {

JackSender::~JackSender() { close(); }

bool JackSender::open(const std::string& clientName) {
  client_ = jack_client_open(clientName.c_str(), JackNoStartServer, nullptr);
  if (!client_) return false;
  port_ = jack_port_register(client_, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  if (!port_ || jack_set_process_callback(client_, process, this) != 0 ||
      jack_activate(client_) != 0) {
    close();
    return false;
  }
  return true;
}

void JackSender::close() {
  if (!client_) return;
  jack_deactivate(client_);
  jack_client_close(client_);
  client_ = nullptr;
  port_ = nullptr;
}

uint64_t JackSender::frameNow() const { return client_ ? jack_frame_time(client_) : 0; }

uint32_t JackSender::sampleRate() const { return client_ ? jack_get_sample_rate(client_) : 0; }

uint32_t JackSender::periodFrames() const { return client_ ? jack_get_buffer_size(client_) : 0; }

void JackSender::play(std::vector<ScheduledMessage> messages) {
  messages_ = std::move(messages);
  sentFrames_.assign(messages_.size(), 0);
  sent_.store(0, std::memory_order_relaxed);
  playing_.store(true, std::memory_order_release);
}

int JackSender::process(uint32_t frames, void* arg) {
  auto* self = static_cast<JackSender*>(arg);
  void* buffer = jack_port_get_buffer(self->port_, frames);
  // The buffer is cleared every cycle, before play() too, so nothing written in an earlier period
  // is sent again.
  jack_midi_clear_buffer(buffer);
  if (!self->playing_.load(std::memory_order_acquire)) return 0;
  const uint32_t start = jack_last_frame_time(self->client_);
  size_t n = self->sent_.load(std::memory_order_relaxed);
  uint32_t next = 0;
  while (n < self->messages_.size()) {
    const ScheduledMessage& message = self->messages_[n];
    // Frames are 32-bit on the server: compared as a signed distance.
    int32_t at = static_cast<int32_t>(static_cast<uint32_t>(message.frame) - start);
    // The first message due in a later period ends this run, which relies on the list being in
    // frame order.
    if (at >= static_cast<int32_t>(frames)) break;
    // A message whose frame has passed goes at the previous message's offset, or 0 if it is the
    // first. This keeps event times in the buffer from ever decreasing.
    uint32_t offset = at > static_cast<int32_t>(next) ? static_cast<uint32_t>(at) : next;
    jack_midi_data_t* out = jack_midi_event_reserve(buffer, offset, message.bytes.size());
    // When the buffer cannot take a message, it and the rest wait for the next period, which sends
    // them at its start.
    if (!out) break;
    std::memcpy(out, message.bytes.data(), message.bytes.size());
    self->sentFrames_[n] = uint64_t{start} + offset;
    next = offset;
    ++n;
  }
  self->sent_.store(n, std::memory_order_release);
  return 0;
}

}  // namespace duzidu::test
