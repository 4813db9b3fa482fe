// One output the player sends to, as small as an output can be: opened under the name of our own
// port, complete messages sent in batches with the time they are due, closed again, and the name
// of what it reaches. An output that can place a message on its due time wants it early, by its
// lead; one that cannot sends it at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace duzidu {

using MidiTime = std::chrono::steady_clock::time_point;
// A due time that means "at once".
inline constexpr MidiTime midiNow{};

struct MidiBytes {
  const uint8_t* bytes;
  size_t length;
};

class MidiOut {
 public:
  virtual ~MidiOut() = default;
  // What the output reaches ("client:port").
  virtual std::string name() const = 0;
  // Opens the path from a port of ours named `portName`; false when it cannot be opened.
  virtual bool open(const std::string& portName) = 0;
  // Delivers what is still queued (within a bounded time) and closes the path.
  virtual void close() = 0;
  // Queues or sends `count` complete messages due at `due`; never blocks. false when any of them
  // was lost (no room, too long for the output, the output gone).
  virtual bool send(const MidiBytes* messages, size_t count, MidiTime due) = 0;
  // How long before its due time a message is best sent.
  virtual std::chrono::milliseconds lead() const { return {}; }
  // Messages sent and not yet delivered.
  virtual size_t queued() const { return 0; }
  // Why the output stopped for good (its server went away), null while it works.
  virtual const char* lost() const { return nullptr; }
  // A second output to the same place for MIDI thru's thread, opened, where this output offers
  // one of its own; null where thru opens a port of ours to the place instead (openThruOutput).
  virtual std::unique_ptr<MidiOut> thruPath() const { return nullptr; }
};

}  // namespace duzidu
