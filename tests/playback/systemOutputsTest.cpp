/*
 * Checks the order that orderOutputNames gives output names, and that there is nothing to play on
 * when there is no MIDI system and the built-in synthesizer is off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "playback/builtinSynth.h"
#include "playback/systemOutputs.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

using Strings = std::vector<std::string>;

TEST(OutputOrder, ThroughPortGoesLastAndTheChosenNameFirst) {
  struct Case {
    Strings names;
    std::string firstPort;
    std::vector<size_t> order;
  };
  // Each case gives the port names, the name asked to come first, and the expected indexes. In the
  // second case the two TiMidity ports lead, FLUID Synth follows and Midi Through at index 0 ends
  // the list. A first name that matches nothing leaves the order as given.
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

TEST(SystemOutputs, NoSystemAndNoSynthesizerMeansNoOutput) {
  GlobalStateGuard state;
  state.memoryProfile.write(profileAppEditor, "BuiltInSynth", "0");
  EXPECT_TRUE(systemOutputs(MidiApi::None, "").outputs.empty());
}

}  // namespace
}  // namespace duzidu
