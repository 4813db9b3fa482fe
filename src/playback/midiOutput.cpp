#include "playback/midiOutput.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace duzidu {

std::array<OutputPort, maxOutputPorts> outputPorts{};
int portCount = 0;

namespace {

bool clockReady = false;

bool sameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}

// The class numbers of "Hardware" and "Application"; the last of a repeated name counts and a
// missing one stays 0.
uint32_t findClasses(Rtmidi& midi, uint32_t& hardwareClass, uint32_t& applicationClass) {
  hardwareClass = applicationClass = 0;
  uint32_t count = 0;
  if (uint32_t rc = midi.countClasses(count)) return rc;
  std::vector<RtmidiClass> classes(count);
  if (uint32_t rc = midi.listClasses(count, classes.data())) return rc;
  for (RtmidiClass& record : classes) {
    record.name[sizeof record.name - 1] = 0;
    if (sameNameIgnoringCase(record.name, rtmidiHardwareClass)) hardwareClass = record.number;
    if (sameNameIgnoringCase(record.name, rtmidiApplicationClass)) applicationClass = record.number;
  }
  return rtmidiOk;
}

// Takes down what the steps of one port made; `enabled`, `created` and `linked` say how far the
// set-up of that port got.
void takeDownPort(Rtmidi& midi, const OutputPort& port, bool enabled, bool created, bool linked) {
  if (linked) midi.removeLink(port.appInstance, port.hwInstance, port.slot);
  if (enabled) midi.disableInstance(port.hwInstance, 1);
  if (created) midi.deleteInstance(port.appInstance);
}

uint32_t failSetUp(Rtmidi& midi, uint32_t rc) {
  for (int i = portCount - 1; i >= 0; --i) takeDownPort(midi, outputPorts[i], true, true, true);
  portCount = 0;
  return rc;
}

}  // namespace

uint32_t initMidiOutput() {
  Rtmidi& midi = rtmidi();
  portCount = 0;
  clockReady = false;
  if (uint32_t rc = midi.probe()) return rc;
  uint32_t hardwareClass, applicationClass;
  if (uint32_t rc = findClasses(midi, hardwareClass, applicationClass)) return rc;

  uint32_t count = 0;
  if (uint32_t rc = midi.countInstances(count)) return rc;
  std::vector<RtmidiInstance> instances(count);
  if (uint32_t rc = midi.listInstances(count, instances.data())) return rc;
  // One counter for the whole set-up, increased before every attempt: the first name is
  // "DIZova 2", and a taken name moves every later port's name on.
  uint32_t nameNumber = 1;
  for (const RtmidiInstance& record : instances) {
    if (portCount >= maxOutputPorts) break;
    if (record.classNumber != hardwareClass || (record.attributes & rtmidiUsable) == 0) continue;
    OutputPort& port = outputPorts[portCount];
    port = OutputPort{};
    port.hwInstance = record.number;
    if (uint32_t rc = midi.queryInstanceName(record.number, port.hwName)) return failSetUp(midi, rc);
    port.hwName[rtmidiNameSize - 1] = 0;
    if (uint32_t rc = midi.enableInstance(record.number, 1)) return failSetUp(midi, rc);
    port.slot = 0;
    uint32_t rc;
    do {
      std::string name = "DIZova " + std::to_string(++nameNumber);
      rc = midi.createInstance(applicationClass, port.appInstance, name.c_str());
    } while (rc == rtmidiNameTaken);
    if (rc) {
      takeDownPort(midi, port, true, false, false);
      return failSetUp(midi, rc);
    }
    if ((rc = midi.addLink(port.appInstance, port.hwInstance, port.slot))) {
      takeDownPort(midi, port, true, true, false);
      return failSetUp(midi, rc);
    }
    ++portCount;
  }

  if (uint32_t rc = midi.setup()) return failSetUp(midi, rc);
  clockReady = true;
  return rtmidiOk;
}

uint32_t shutdownMidiOutput() {
  Rtmidi& midi = rtmidi();
  for (int i = 0; i < portCount; ++i) {
    const OutputPort& port = outputPorts[i];
    if (uint32_t rc = midi.removeLink(port.appInstance, port.hwInstance, port.slot)) return rc;
    if (uint32_t rc = midi.disableInstance(port.hwInstance, 1)) return rc;
    if (uint32_t rc = midi.deleteInstance(port.appInstance)) return rc;
  }
  portCount = 0;
  clockReady = false;
  return rtmidiOk;
}

uint32_t midiClock() { return clockReady ? rtmidi().clock() : 0; }

void resetMidiOutput() {
  portCount = 0;
  clockReady = false;
  outputPorts = {};
}

}  // namespace duzidu
