// Our own JACK MIDI output: a client of ours with one MIDI output port connected to another
// program's MIDI input. Messages wait in a lock-free ring until the process callback of the period
// that holds their due frame writes them at that frame (periodWriter); messages due at once, or
// whose frame has passed, go at the start of the next period. A period takes what its MIDI buffer
// holds, the rest waits for the next one, so a burst is spread over periods rather than lost. The
// server's shutdown is watched: from then on the output reports itself lost and never waits for
// the server again.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "playback/messageRing.h"
#include "playback/midiOut.h"

namespace duzidu {

inline constexpr const char* jackServerStopped = "The JACK server stopped: playback ended.";

class JackMidiOut : public MidiOut {
 public:
  // `target`: the full name ("client:port") of the MIDI input to send to.
  explicit JackMidiOut(std::string target);
  ~JackMidiOut() override;
  JackMidiOut(const JackMidiOut&) = delete;
  JackMidiOut& operator=(const JackMidiOut&) = delete;

  std::string name() const override { return target_; }
  bool open(const std::string& portName) override;
  void close() override;
  bool send(const MidiBytes* messages, size_t count, MidiTime due) override;
  // Two periods and a little: the message is in the ring before the period of its frame runs.
  std::chrono::milliseconds lead() const override;
  size_t queued() const override { return ring_.count(); }
  const char* lost() const override;
  // Messages given up: no room in the ring, or longer than a period's MIDI buffer.
  size_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  // Messages written into the port's buffers: what reached JACK. A receiver that got fewer missed
  // a period the server did not run it for.
  size_t delivered() const { return delivered_.load(std::memory_order_relaxed); }
  // The most a message came after its due time since open, in ms: the sending thread ran late
  // (a machine too busy to run it), so its message went at once instead of on its frame.
  double sentLateMs() const { return sentLateUs_.load(std::memory_order_relaxed) / 1000.0; }

 private:
  static int process(jack_nframes_t frames, void* self);
  static int bufferSizeChanged(jack_nframes_t frames, void* self);
  static void shutdown(jack_status_t code, const char* reason, void* self);
  // The JACK frame on which a message due at `due` belongs.
  uint32_t frameFor(MidiTime due);

  std::string target_;
  MessageRing ring_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  uint32_t rate_ = 48000;
  std::atomic<uint32_t> period_{256};
  std::atomic<bool> lost_{false};
  std::atomic<size_t> dropped_{0};
  std::atomic<size_t> delivered_{0};
  std::atomic<int64_t> sentLateUs_{0};
  // The producer's mapping of due times to frames: fixed, so messages keep the file's spacing to
  // the frame, until JACK's own estimate parts from it by more than a period (the two clocks
  // drift apart, or the server stalled).
  bool anchored_ = false;
  MidiTime anchorTime_{};
  uint32_t anchorFrame_ = 0;
};

// The MIDI inputs of the running JACK server (JACK_DEFAULT_SERVER's, else the default one), in
// the order the server lists them; none when no server runs. Prints nothing.
std::vector<std::string> jackMidiInputs();
// The MIDI outputs of the running JACK server, as jackMidiInputs lists its inputs.
std::vector<std::string> jackMidiOutputs();
// true when a MIDI output port of any client (ours included) is named `portName`.
bool jackPortNameTaken(const std::string& portName);

}  // namespace duzidu
