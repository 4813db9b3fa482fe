// MIDI thru: what arrives on the input goes on at once to an output, its channel rewritten to
// the current track's when that is asked for, while stopped and while playing. The input's thread
// calls pass(); the window thread sets the channel and attaches the output.
#pragma once

#include <atomic>
#include <cstdint>

#include "playback/midiIn.h"
#include "playback/midiOut.h"

namespace duzidu {

// A channel message's status with its channel replaced by `channel` (0-15); any other byte as
// it is.
uint8_t rewriteChannel(uint8_t status, int channel);

class MidiThru {
 public:
  // "Thru to current track's channel" (on by default) and that channel, 0-15.
  void setRewrite(bool on) { rewrite_.store(on, std::memory_order_relaxed); }
  void setChannel(int channel) { channel_.store(channel & 0x0F, std::memory_order_relaxed); }
  bool rewrite() const { return rewrite_.load(std::memory_order_relaxed); }
  int channel() const { return channel_.load(std::memory_order_relaxed); }

  // The output thru sends to (not owned), null for none. It must be one no other thread sends
  // to (an output of its own to the same place): outputs take one sender. Returns once pass()
  // no longer uses the previous one, so that one may then be closed.
  void attach(MidiOut* out);
  MidiOut* attached() const { return out_.load(std::memory_order_acquire); }

  // The input's thread: sends the message on at once. Never blocks.
  void pass(const MidiArrival& arrival);
  // Messages sent on since the start.
  uint64_t passed() const { return passed_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> rewrite_{true};
  std::atomic<int> channel_{0};
  std::atomic<MidiOut*> out_{nullptr};
  std::atomic<int> inPass_{0};
  std::atomic<uint64_t> passed_{0};
};

}  // namespace duzidu
