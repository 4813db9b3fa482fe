// Our own JACK MIDI input: a client of ours with one MIDI input port connected from another
// program's MIDI output. The process callback hands each message to the receiver with the time
// of the frame it came in on, mapped to the steady clock.
#pragma once

#include <jack/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "playback/midiIn.h"

namespace duzidu {

class JackMidiIn : public MidiIn {
 public:
  // `source`: the full name ("client:port") of the MIDI output to read.
  explicit JackMidiIn(std::string source);
  ~JackMidiIn() override;
  JackMidiIn(const JackMidiIn&) = delete;
  JackMidiIn& operator=(const JackMidiIn&) = delete;

  std::string name() const override { return source_; }
  bool open(const std::string& portName, MidiReceiver receiver) override;
  void close() override;
  const char* lost() const override;

 private:
  static int process(jack_nframes_t frames, void* self);
  static void shutdown(jack_status_t code, const char* reason, void* self);

  std::string source_;
  MidiReceiver receiver_;
  jack_client_t* client_ = nullptr;
  jack_port_t* port_ = nullptr;
  std::atomic<bool> lost_{false};
};

// The MIDI outputs of the running JACK server that are not ours, in the order the server lists
// them; none when no server runs. Prints nothing.
std::vector<std::string> jackMidiSources();

}  // namespace duzidu
