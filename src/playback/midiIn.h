// One input the program reads from, the counterpart of MidiOut: opened under the name of our own
// port with a receiver, closed again, and the name of what it reads. The receiver gets each
// complete message with the time it arrived, taken on arrival (a JACK input from the frame the
// message came in on, the ALSA sequencer's from the steady clock), on the input's own thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "playback/midiOut.h"

namespace duzidu {

struct MidiArrival {
  MidiTime time;  // on the steady clock
  const uint8_t* bytes;
  size_t length;
};

// Called on the input's thread, which may be a real-time one: it must not block or allocate.
using MidiReceiver = std::function<void(const MidiArrival&)>;

class MidiIn {
 public:
  virtual ~MidiIn() = default;
  // What the input reads from ("client:port").
  virtual std::string name() const = 0;
  // Opens the path into a port of ours named `portName`; arrivals go to `receiver` until close.
  // false when it cannot be opened.
  virtual bool open(const std::string& portName, MidiReceiver receiver) = 0;
  // Closes the path; once it returns the receiver is not called again.
  virtual void close() = 0;
  // Why the input stopped for good (its server went away), null while it works.
  virtual const char* lost() const { return nullptr; }
};

}  // namespace duzidu
