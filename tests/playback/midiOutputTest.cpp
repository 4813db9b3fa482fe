#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/midiOutput.h"
#include "support/simulatedMidi.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

class MidiOutputSetUp : public ::testing::Test {
 protected:
  Strings portNames() const {
    Strings names;
    for (int i = 0; i < output.portCount; ++i)
      names.push_back(output.outputPorts[static_cast<size_t>(i)].hwName + " < " +
                      output.outputPorts[static_cast<size_t>(i)].portName);
    return names;
  }
  SimulatedMidi sim;
  MidiOutput output;  // goes before the outputs it has open
};

TEST_F(MidiOutputSetUp, TakenNamesMoveTheCounterOnForEveryLaterPort) {
  sim.addOutput("Synth A");
  sim.addOutput("DIZova 4");  // an output's own name is taken too
  sim.addOutput("Synth B");
  sim.takeName("DIZova 2");
  ASSERT_EQ(output.init(sim.outputs(), sim.clock), "");
  EXPECT_EQ(portNames(),
            (Strings{"Synth A < DIZova 3", "DIZova 4 < DIZova 5", "Synth B < DIZova 6"}));
  EXPECT_EQ(sim.calls(), (Strings{"open 0 DIZova 3", "open 1 DIZova 5", "open 2 DIZova 6"}));
  sim.clock.advance(5);
  EXPECT_EQ(output.midiClock(), 5u);
}

TEST_F(MidiOutputSetUp, AtMost256PortsAndNoOutputIsASuccessWithNoPort) {
  ASSERT_EQ(output.init(sim.outputs(), sim.clock), "");
  EXPECT_EQ(output.portCount, 0);

  for (int i = 0; i < 300; ++i) sim.addOutput("port " + std::to_string(i));
  ASSERT_EQ(output.init(sim.outputs(), sim.clock), "");
  EXPECT_EQ(output.portCount, 256);
  EXPECT_EQ(output.outputPorts[255].hwName, "port 255");
}

TEST_F(MidiOutputSetUp, AnOutputThatCannotBeOpenedFailsTheSetUpAndLeavesNothingOpen) {
  sim.clock.advance(5);
  sim.addOutput("A");
  sim.addOutput("B");
  sim.failOpen = 2;
  EXPECT_EQ(output.init(sim.outputs(), sim.clock), "B: the output could not be opened");
  EXPECT_EQ(output.portCount, 0);
  EXPECT_EQ(output.midiClock(), 0u);
  EXPECT_EQ(sim.calls(), (Strings{"open 0 DIZova 2", "close 0"}));
}

TEST_F(MidiOutputSetUp, ShutdownClosesEveryPortInTableOrderAndALostOneIsNamed) {
  sim.addOutput("A");
  sim.addOutput("B");
  ASSERT_EQ(output.init(sim.outputs(), sim.clock), "");
  EXPECT_EQ(output.lostPort(nullptr), -1);
  sim.loseOutput(1, "gone");
  const char* why = nullptr;
  EXPECT_EQ(output.lostPort(&why), 1);
  EXPECT_STREQ(why, "gone");
  output.shutdown();
  EXPECT_EQ(sim.calls(), (Strings{"open 0 DIZova 2", "open 1 DIZova 3", "close 0", "close 1"}));
  EXPECT_EQ(output.portCount, 0);
}

}  // namespace
}  // namespace duzidu
