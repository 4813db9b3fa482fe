/*
 * Tests the system MIDI layer against fake hardware outputs that log what they are sent. The
 * SystemMidi fixture installs its SystemRtmidi through setRtmidi, so initMidiOutput, portCount and
 * outputPorts act on the fakes. FakeOutput hands out links that prefix each logged message with
 * the port name and the output name. The tests cover port naming and sending, an output that
 * cannot be opened, and building the subsystem for no MIDI system.
 */
#include "playback/systemRtmidi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "playback/builtinSynth.h"
#include "playback/midiOutput.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

// An output that records what reaches it, "PORTNAME: bytes".
struct FakeOutput : HardwareOutput {
  FakeOutput(std::string n, Strings* log, bool opens = true) : name_(std::move(n)), log_(log), opens_(opens) {}
  std::string name() const override { return name_; }
  // Returns null when built with opens false, standing for an output that cannot be opened;
  // otherwise it returns a link whose log lines start "portName>outputName:".
  std::unique_ptr<OutputLink> link(const std::string& portName) override {
    if (!opens_) return nullptr;
    struct Link : OutputLink {
      std::string from;
      Strings* log;
      void send(const uint8_t* bytes, size_t length) override {
        std::string line = from + ":";
        // Only the bytes within length are logged, so the log shows whether the sender trims the
        // padding of a fixed four-byte message.
        for (size_t i = 0; i < length; ++i) line += " " + std::to_string(bytes[i]);
        log->push_back(line);
      }
    };
    auto link = std::make_unique<Link>();
    link->from = portName + ">" + name_;
    link->log = log_;
    return link;
  }
  std::string name_;
  Strings* log_;
  bool opens_;
};

TEST(OutputOrder, ThroughPortGoesLastAndTheChosenNameFirst) {
  struct Case {
    Strings names;
    std::string firstPort;
    std::vector<size_t> order;
  };
  const Case cases[] = {
      {{"Midi Through:Midi Through Port-0 14:0", "FLUID Synth (123):Synth input port (123:0) 128:0",
        "TiMidity:TiMidity port 0 129:0"},
       "",
       {1, 2, 0}},
      {{"Midi Through:Midi Through Port-0 14:0", "FLUID Synth:in 128:0", "TiMidity:port 0 129:0",
        "TiMidity:port 1 129:1"},
       "TiMidity",
       {2, 3, 1, 0}},
      {{"a:in", "b:in"}, "nothing like it", {0, 1}},
      // The built-in synthesizer after the ports that sound, before the one that does not.
      {{"Midi Through:Midi Through Port-0 14:0", builtinSynthName, "TiMidity:port 0 129:0"},
       "",
       {2, 1, 0}},
      {{"TiMidity:port 0 129:0", builtinSynthName}, "Built-in", {1, 0}},
      {{"receiver:midi_in"}, "", {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(orderOutputNames(c.names, c.firstPort), c.order);
}

class SystemMidi : public ::testing::Test {
 protected:
  void SetUp() override { setRtmidi(&midi); }
  GlobalStateGuard state;
  Document& doc = state.doc;
  SystemRtmidi midi;
  Strings log;
};

TEST_F(SystemMidi, PortsAreNamedLinkedAndSendWholeMessages) {
  midi.addOutput(std::make_unique<FakeOutput>("synth", &log));
  midi.addOutput(std::make_unique<FakeOutput>("drums", &log));
  // "DIZova 3" is reported as in use by another program, and the log below expects "DIZova 2" for
  // synth and "DIZova 4" for drums, so the taken name is skipped.
  midi.nameTakenElsewhere = [](const std::string& name) { return name == "DIZova 3"; };
  ASSERT_EQ(initMidiOutput(), rtmidiOk);
  ASSERT_EQ(portCount, 2);
  EXPECT_STREQ(outputPorts[1].hwName, "drums");

  // Each message carries four bytes, but the log expects "192 5" and "153 36 100": a program
  // change goes out as two bytes and a note on as three.
  RtmidiMessage messages[] = {{outputPorts[0].appInstance, 0, 0, {0xC0, 5, 0, 0}},
                              {outputPorts[1].appInstance, 0, 0, {0x99, 36, 100, 0}}};
  EXPECT_EQ(midi.sendMessages(messages, 2), rtmidiOk);
  const uint8_t sysEx[] = {0xF0, 0x7E, 0xF7};
  EXPECT_EQ(midi.sendSysEx(outputPorts[1].appInstance, sysEx, 3, 0), rtmidiOk);
  EXPECT_EQ(log, (Strings{"DIZova 2>synth: 192 5", "DIZova 4>drums: 153 36 100",
                          "DIZova 4>drums: 240 126 247"}));

  EXPECT_EQ(shutdownMidiOutput(), rtmidiOk);
  // After shutdown the port's instance no longer counts, so sending to it returns
  // rtmidiBadInstance.
  EXPECT_EQ(midi.sendMessages(messages, 1), rtmidiBadInstance);
}

TEST_F(SystemMidi, AnOutputThatCannotBeOpenedFailsTheSetUp) {
  midi.addOutput(std::make_unique<FakeOutput>("gone", &log, false));
  // A single output whose link cannot be made fails the whole setup and leaves no ports.
  EXPECT_EQ(initMidiOutput(), rtmidiFailed);
  EXPECT_EQ(portCount, 0);
}

TEST_F(SystemMidi, NoSystemMeansNoSubsystem) {
  // With the built-in synthesizer off and no MIDI system, probe fails and there is no output to
  // count.
  state.memoryProfile.write(profileAppEditor, "BuiltInSynth", "0");
  auto none = makeSystemRtmidi(MidiApi::None, "");
  EXPECT_NE(none->probe(), rtmidiOk);
  EXPECT_EQ(none->outputCount(), 0u);
}

}  // namespace
}  // namespace duzidu
