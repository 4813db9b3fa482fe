// The real-time MIDI subsystem as the output set-up and the playback thread see it: classes of
// instances, instances, links between them, a millisecond clock, sleeping and sending. Every
// operation returns a plain code, 0 for success. The subsystem in use is installed at start-up;
// tests install the simulated one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace duzidu {

inline constexpr uint32_t rtmidiOk = 0;
inline constexpr uint32_t rtmidiNotPresent = 7000;
inline constexpr uint32_t rtmidiNameTaken = 7001;
inline constexpr uint32_t rtmidiBadInstance = 7002;
inline constexpr uint32_t rtmidiBadArgument = 7003;
inline constexpr uint32_t rtmidiFailed = 7004;

// The class names the set-up looks for.
inline constexpr const char* rtmidiHardwareClass = "Hardware";
inline constexpr const char* rtmidiApplicationClass = "Application";

inline constexpr uint32_t rtmidiNameSize = 32;  // instance names, NUL included
inline constexpr uint32_t rtmidiMaxBatch = 32;  // messages in one send

struct RtmidiClass {
  uint32_t number;
  char name[40];  // NUL-terminated
};

struct RtmidiInstance {
  uint32_t number;
  uint32_t classNumber;
  uint32_t attributes;  // bit 0: usable
};
inline constexpr uint32_t rtmidiUsable = 0x1;

// One channel message; its length follows from its status byte. `reserved` stays 0.
struct RtmidiMessage {
  uint32_t source;  // the application instance it is sent from
  uint32_t time;    // the clock value at which it is due; 0: at once
  uint32_t reserved;
  uint8_t bytes[4];  // status and up to 3 data bytes
};

// Bytes of a channel message with this status, status included (1 for anything that is not a
// channel status).
constexpr uint32_t channelMessageLength(uint8_t status) {
  if (status < 0x80 || status >= 0xF0) return 1;
  uint8_t kind = status & 0xF0;
  return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

class Rtmidi {
 public:
  virtual ~Rtmidi() = default;

  virtual uint32_t probe() = 0;
  virtual uint32_t countClasses(uint32_t& count) = 0;
  virtual uint32_t countInstances(uint32_t& count) = 0;
  // Fill `count` records; more than there are is an error.
  virtual uint32_t listClasses(uint32_t count, RtmidiClass* classes) = 0;
  virtual uint32_t listInstances(uint32_t count, RtmidiInstance* instances) = 0;
  virtual uint32_t queryInstanceName(uint32_t instance, char (&name)[rtmidiNameSize]) = 0;
  virtual uint32_t enableInstance(uint32_t instance, uint32_t flag) = 0;
  virtual uint32_t disableInstance(uint32_t instance, uint32_t flag) = 0;
  // rtmidiNameTaken when another instance already has the name.
  virtual uint32_t createInstance(uint32_t classNumber, uint32_t& instance, const char* name) = 0;
  virtual uint32_t deleteInstance(uint32_t instance) = 0;
  virtual uint32_t addLink(uint32_t source, uint32_t target, uint32_t slot) = 0;
  virtual uint32_t removeLink(uint32_t source, uint32_t target, uint32_t slot) = 0;
  // Makes the clock readable.
  virtual uint32_t setup() = 0;
  // Milliseconds; meaningful once setup has succeeded. Any thread may read it.
  virtual uint32_t clock() = 0;
  virtual uint32_t timerControl(uint32_t command) = 0;  // timerStart or timerStop
  // 1 to 32 messages, each due at its `time`. An output that places messages in time takes them
  // up to its lead early; any other sends them at once. Never blocks.
  virtual uint32_t sendMessages(const RtmidiMessage* messages, uint32_t count) = 0;
  // A complete system exclusive message (or escaped bytes) from one application instance, due at
  // `due` as a message's time is.
  virtual uint32_t sendSysEx(uint32_t source, const uint8_t* bytes, uint32_t length,
                             uint32_t due) = 0;
  // Milliseconds before its due time that a message from `source` is best sent.
  virtual uint32_t lead(uint32_t /*source*/) { return 0; }
  // Messages sent and not yet delivered, over all outputs.
  virtual size_t queued() { return 0; }
  // An application instance whose output stopped for good (its server went away), with the reason
  // in `why` when not null; 0 while every output works.
  virtual uint32_t lostSource(const char** /*why*/) { return 0; }
  virtual uint32_t sleep(uint32_t ms) = 0;
  // false for a clock that follows work done rather than the wall clock (rendering to a file):
  // waiting on it is work, so the playback thread keeps the regular scheduling class.
  virtual bool realTimeClock() const { return true; }
};

inline constexpr uint32_t timerStart = 1;
inline constexpr uint32_t timerStop = 2;

// Installs the subsystem (not owned); null installs one that is not present.
void setRtmidi(Rtmidi* subsystem);
Rtmidi& rtmidi();

}  // namespace duzidu
