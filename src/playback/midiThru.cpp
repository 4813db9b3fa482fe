#include "playback/midiThru.h"

#include <thread>

namespace duzidu {

uint8_t rewriteChannel(uint8_t status, int channel) {
  if (status < 0x80 || status >= 0xF0) return status;
  return static_cast<uint8_t>((status & 0xF0) | (channel & 0x0F));
}

void MidiThru::attach(MidiOut* out) {
  out_.store(out, std::memory_order_seq_cst);
  // A pass that read the old output may still be sending to it.
  while (inPass_.load(std::memory_order_seq_cst) > 0) std::this_thread::yield();
}

void MidiThru::pass(const MidiArrival& arrival) {
  if (arrival.length == 0) return;
  inPass_.fetch_add(1, std::memory_order_seq_cst);
  MidiOut* out = out_.load(std::memory_order_seq_cst);
  if (out) {
    uint8_t first = arrival.bytes[0];
    const int channel = channel_.load(std::memory_order_relaxed);
    const bool rewrite = rewrite_.load(std::memory_order_relaxed) && first >= 0x80 && first < 0xF0;
    if (rewrite) first = rewriteChannel(first, channel);
    // Channel messages are at most 3 bytes: the rewritten one is built on the stack.
    uint8_t copy[3];
    MidiBytes message{arrival.bytes, arrival.length};
    if (rewrite && arrival.length <= sizeof copy) {
      for (size_t i = 0; i < arrival.length; ++i) copy[i] = arrival.bytes[i];
      copy[0] = first;
      message.bytes = copy;
    }
    if (out->send(&message, 1, midiNow)) passed_.fetch_add(1, std::memory_order_relaxed);
  }
  inPass_.fetch_sub(1, std::memory_order_seq_cst);
}

}  // namespace duzidu
