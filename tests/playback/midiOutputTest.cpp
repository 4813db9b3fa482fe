/*
 * Tests initMidiOutput and shutdownMidiOutput against a simulated rtmidi layer installed in SetUp.
 * The simulator holds classes, instances and a log of calls, and the tests check the global port
 * table it fills (portCount and outputPorts). Each usable hardware instance gets an application
 * instance linked to it and named with a counter that skips taken names. A failing step returns
 * its code and undoes everything created so far in reverse order, and shutdown takes ports down in
 * table order.
 */
#include "playback/midiOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/simulatedRtmidi.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

class MidiOutput : public ::testing::Test {
 protected:
  void SetUp() override { setRtmidi(&sim); }
  Strings portNames() const {
    Strings names;
    // Reads the global table filled by initMidiOutput.
    for (int i = 0; i < portCount; ++i) names.push_back(outputPorts[i].hwName);
    return names;
  }
  Strings appNames() const {
    Strings names;
    for (const auto& instance : sim.createdInstances()) names.push_back(instance.name);
    return names;
  }
  GlobalStateGuard state;
  Document& doc = state.doc;
  SimulatedRtmidi sim;
};

TEST_F(MidiOutput, TakenNamesMoveTheCounterOnForEveryLaterPort) {
  uint32_t a = sim.addHardware("Synth A");
  uint32_t b = sim.addHardware("Synth B");
  // With "DIZova 2" taken, the ports get 3 and 4: the counter never goes back for later ports.
  sim.takeName("DIZova 2");
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  ASSERT_EQ(portCount, 2);
  EXPECT_EQ(portNames(), (Strings{"Synth A", "Synth B"}));
  EXPECT_EQ(appNames(), (Strings{"DIZova 3", "DIZova 4"}));
  EXPECT_EQ(outputPorts[0].hwInstance, a);
  EXPECT_EQ(outputPorts[1].hwInstance, b);
  EXPECT_EQ(sim.links(), (std::set<std::pair<uint32_t, uint32_t>>{
                             {outputPorts[0].appInstance, a}, {outputPorts[1].appInstance, b}}));
  EXPECT_EQ(sim.calls().back(), "setup");
}

TEST_F(MidiOutput, ClassesAreFoundByNameWithoutCaseAndTheLastOfARepeatedNameCounts) {
  // Class 9 "Hardware" replaces class 7, so only instances of the last one count. New instances
  // are created in application class 8.
  sim.classes = {{7, "HARDWARE"}, {8, "application"}, {9, "Hardware"}};
  sim.instances = {{1, 7, rtmidiUsable, "old class"}, {2, 9, rtmidiUsable, "new class"}};
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  EXPECT_EQ(portNames(), (Strings{"new class"}));
  EXPECT_EQ(sim.calls()[1], "create 8 DIZova 2 = 1000");
}

TEST_F(MidiOutput, UnusableAndOtherClassInstancesAreSkippedWithoutUsingANumber) {
  sim.addHardware("first");
  // Neither the unusable instance nor the application-class one uses up a counter number, so the
  // second port is "DIZova 3".
  sim.addHardware("not usable", false);
  sim.instances.push_back({50, SimulatedRtmidi::applicationClassNumber, rtmidiUsable, "app"});
  sim.addHardware("second");
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  EXPECT_EQ(portNames(), (Strings{"first", "second"}));
  EXPECT_EQ(appNames(), (Strings{"DIZova 2", "DIZova 3"}));
}

TEST_F(MidiOutput, AtMost256PortsAndNoInstanceIsASuccessWithNoPort) {
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  EXPECT_EQ(portCount, 0);
  // midiClock reads the simulator's clock even with no port open.
  sim.advance(5);
  EXPECT_EQ(midiClock(), 5u);

  for (int i = 0; i < 300; ++i) sim.addHardware("port " + std::to_string(i));
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  // The table stops at 256 ports and keeps the first 256 found.
  EXPECT_EQ(portCount, 256);
  EXPECT_STREQ(outputPorts[255].hwName, "port 255");
}

TEST_F(MidiOutput, AFailingStepReturnsItsResultAndLeavesNothingBehind) {
  sim.present = false;
  EXPECT_EQ(initMidiOutput(), rtmidiNotPresent);
  // With rtmidi absent, no clock is left running.
  EXPECT_EQ(midiClock(), 0u);

  sim.present = true;
  sim.addHardware("A");
  sim.addHardware("B");
  // The second link fails with 42. Port 2 is undone first (disable, delete), then port 1 (unlink,
  // disable, delete).
  sim.failOn("link", 42, 2);
  EXPECT_EQ(initMidiOutput(), 42u);
  EXPECT_EQ(portCount, 0);
  EXPECT_TRUE(sim.createdInstances().empty());
  EXPECT_TRUE(sim.links().empty());
  EXPECT_EQ(sim.calls(), (Strings{"enable 1", "create 2 DIZova 2 = 1000", "link 1000 1 0",
                                  "enable 2", "create 2 DIZova 3 = 1001", "disable 2",
                                  "delete 1001", "unlink 1000 1 0", "disable 1", "delete 1000"}));
}

TEST_F(MidiOutput, ShutdownTakesEveryPortDownInTableOrder) {
  sim.addHardware("A");
  sim.addHardware("B");
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  size_t before = sim.calls().size();
  EXPECT_EQ(shutdownMidiOutput(), rtmidiOk);
  Strings calls = sim.calls();
  // Each port is taken down by unlink, disable and delete, port 0 before port 1.
  EXPECT_EQ(Strings(calls.begin() + static_cast<long>(before), calls.end()),
            (Strings{"unlink 1000 1 0", "disable 1", "delete 1000", "unlink 1001 2 0",
                     "disable 2", "delete 1001"}));
  EXPECT_EQ(portCount, 0);
}

}  // namespace
}  // namespace duzidu
