// A JACK client with one MIDI output port that plays a phrase: each message written on the frame
// it is given (or at the start of the first period that can still take it, when that frame has
// passed), with the frame it actually went out on kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

typedef struct _jack_client jack_client_t;
typedef struct _jack_port jack_port_t;

namespace duzidu::test {

struct ScheduledMessage {
  uint64_t frame;  // JACK frame time
  std::vector<uint8_t> bytes;
};

class JackSender {
 public:
  JackSender() = default;
  ~JackSender();
  JackSender(const JackSender&) = delete;
  JackSender& operator=(const JackSender&) = delete;

  // Opens client `clientName` with output port "midi_out" on the default server; false on failure.
  bool open(const std::string& clientName);
  void close();
  // The server's frame time now.
  uint64_t frameNow() const;
  uint32_t sampleRate() const;
  uint32_t periodFrames() const;

  // Plays `messages` (in frame order); once only, before done().
  void play(std::vector<ScheduledMessage> messages);
  bool done() const { return sent_.load(std::memory_order_acquire) == messages_.size(); }
  // The frames the messages went out on, once done().
  const std::vector<uint64_t>& sentFrames() const { return sentFrames_; }

 private:
  static int process(uint32_t frames, void* self);

  std::vector<ScheduledMessage> messages_;
  std::vector<uint64_t> sentFrames_;
  std::atomic<bool> playing_{false};
  std::atomic<size_t> sent_{0};
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
};

}  // namespace duzidu::test
