/*
 * Tests how the input port list is built and how input settings round-trip through the profile.
 * inputEntries marks the stored port, or else the one in use, as chosen. A stored port that is
 * absent from the list is appended and marked missing. loadInputSettings and saveInputSettings
 * read and write the port, the thru flag and the record mode.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/inputChoice.h"
#include "platform/profile.h"
#include "support/recordingHooks.h"

namespace duzidu {
namespace {

// "name" for an entry, "name*" chosen, "name?" missing.
std::vector<std::string> shown(const std::vector<InputEntry>& entries) {
  std::vector<std::string> out;
  for (const InputEntry& e : entries)
    out.push_back(e.name + (e.chosen ? "*" : "") + (e.missing ? "?" : ""));
  return out;
}

TEST(InputChoice, TheStoredPortOrTheOneInUseIsChosenAndAGoneOneShownMissing) {
  const std::vector<std::string> names = {"keys A:out", "pads B:out", "Midi Through:0"};
  struct Case {
    std::string port, inUse;
    std::vector<std::string> expected;
  };
  for (const Case& c : {
           // With no stored port and nothing in use, no entry is chosen and none is missing.
           Case{"", "", {"keys A:out", "pads B:out", "Midi Through:0"}},
           Case{"", "pads B:out", {"keys A:out", "pads B:out*", "Midi Through:0"}},
           // A part of the name chooses, as FirstPort does; the stored choice wins over the use.
           Case{"pads", "keys A:out", {"keys A:out", "pads B:out*", "Midi Through:0"}},
           Case{"drums C", "keys A:out",
                {"keys A:out", "pads B:out", "Midi Through:0", "drums C*?"}},
       }) {
    EXPECT_EQ(shown(inputEntries(names, c.port, c.inUse)), c.expected) << c.port;
  }
  // With no ports at all, the stored name still appears, both chosen and missing.
  EXPECT_EQ(shown(inputEntries({}, "keys", "")), (std::vector<std::string>{"keys*?"}));
}

TEST(InputChoice, SettingsKeepTheirDefaultsUntilStoredAndReadBackAsStored) {
  GlobalStateGuard state;
  // A fresh profile gives an empty port, thru to the track's channel on, and Merge.
  InputSettings settings = loadInputSettings();
  EXPECT_EQ(settings.port, "");
  EXPECT_TRUE(settings.thruToTrackChannel);
  EXPECT_EQ(settings.recordMode, RecordMode::Merge);

  // The three fields saved here are what the next load reads back.
  saveInputSettings({"pads B:out", false, RecordMode::ReplaceRange});
  settings = loadInputSettings();
  EXPECT_EQ(settings.port, "pads B:out");
  EXPECT_FALSE(settings.thruToTrackChannel);
  EXPECT_EQ(settings.recordMode, RecordMode::ReplaceRange);

  // A mode the program does not know reads as Merge.
  profile().write(profileAppEditor, "RecordMode", "7");
  EXPECT_EQ(loadInputSettings().recordMode, RecordMode::Merge);
}

}  // namespace
}  // namespace duzidu
