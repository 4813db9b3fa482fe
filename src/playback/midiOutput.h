// The output ports: one application instance of ours per usable hardware instance, linked to
// it, set up once at start-up and taken down at exit.
#pragma once

#include <array>
#include <cstdint>

#include "playback/rtmidi.h"

namespace duzidu {

struct OutputPort {
  uint32_t appInstance;  // every message for the port is sent from it
  uint32_t hwInstance;
  uint32_t slot;         // link slot, always 0
  char hwName[rtmidiNameSize];
};

inline constexpr int maxOutputPorts = 256;
extern std::array<OutputPort, maxOutputPorts> outputPorts;
extern int portCount;  // entries in use, in the order the subsystem listed the instances

// Sets up a port for every usable hardware instance of rtmidi(), in its order, and makes the
// clock readable. 0, or the first failing subsystem result; a failed set-up takes down again
// what it had made, so it leaves no port.
uint32_t initMidiOutput();
// Takes every port down in table order; 0 or the first failing result.
uint32_t shutdownMidiOutput();

// The subsystem's millisecond clock once the set-up has succeeded, 0 before.
uint32_t midiClock();

// Back to the program-start state (tests).
void resetMidiOutput();

}  // namespace duzidu
