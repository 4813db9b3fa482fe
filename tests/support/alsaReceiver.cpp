/*
 * Receives MIDI from the ALSA sequencer on a background thread and stores each message with a
 * steady-clock time in microseconds. open creates the client and a writable port, then starts run.
 * close stops and joins that thread before closing the sequencer, and the destructor calls close.
 * messages and count read the shared list under the mutex.
 */
#include "support/alsaReceiver.h"

#include <alsa/asoundlib.h>
#include <poll.h>

#include <chrono>

namespace duzidu::test {

AlsaReceiver::~AlsaReceiver() { close(); }

bool AlsaReceiver::open(const std::string& clientName) {
  // Opened non-blocking, so event input returns when the queue is empty instead of waiting, and
  // the loop gets back to checking stop_.
  if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    seq_ = nullptr;
    return false;
  }
  snd_seq_set_client_name(seq_, clientName.c_str());
  if (snd_seq_create_simple_port(seq_, "midi_in", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                 SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION) < 0) {
    close();
    return false;
  }
  stop_ = false;
  reader_ = std::thread(&AlsaReceiver::run, this);
  return true;
}

void AlsaReceiver::close() {
  // stop_ is set before the join, and run sees it within one 10 ms poll timeout.
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (seq_) snd_seq_close(seq_);
  seq_ = nullptr;
}

void AlsaReceiver::run() {
  snd_midi_event_t* decoder = nullptr;
  if (snd_midi_event_new(256, &decoder) < 0) return;
  snd_midi_event_no_status(decoder, 1);  // every message with its status byte
  int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
  std::vector<pollfd> fds(static_cast<size_t>(count));
  snd_seq_poll_descriptors(seq_, fds.data(), static_cast<unsigned>(count), POLLIN);
  while (!stop_) {
    // A timeout or a poll error just loops again to check stop_.
    if (poll(fds.data(), fds.size(), 10) <= 0) continue;
    snd_seq_event_t* event = nullptr;
    while (snd_seq_event_input(seq_, &event) >= 0 && event) {
      unsigned char bytes[256];
      long size = snd_midi_event_decode(decoder, bytes, sizeof bytes, event);
      if (size > 0) {
        auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
        std::lock_guard lock(mutex_);
        received_.push_back({0, static_cast<uint64_t>(micros), {bytes, bytes + size}});
      }
      event = nullptr;
    }
  }
  snd_midi_event_free(decoder);
}

std::vector<ReceivedMessage> AlsaReceiver::messages() const {
  std::lock_guard lock(mutex_);
  return received_;
}

size_t AlsaReceiver::count() const {
  std::lock_guard lock(mutex_);
  return received_.size();
}

}  // namespace duzidu::test
