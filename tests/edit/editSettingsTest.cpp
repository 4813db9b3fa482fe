/*
 * Checks how the edit command settings travel to and from the editor section of the profile. A
 * fresh profile leaves the defaults in place, and saving writes every key. Values, quantize and
 * humanize settings included, come back after a save and load. readEditSetting's reading of stored
 * texts is checked case by case.
 */
#include "edit/editSettings.h"

#include "editFixture.h"

namespace duzidu::test {
namespace {

using EditSettingsTest = EditTest;

// Nine plain keys, then three chord keys for each of the eight rows (24) and eight quantize and
// humanize keys: 41 in all, the count checked after saving.
std::vector<std::string> allKeys() {
  std::vector<std::string> keys = {"NoClip",     "Amount",     "VSBegin",  "VSEnd",    "VSPercents",
                                   "PasteMulti", "PasteMerge", "CCSource", "CCKillOld"};
  for (int row = 0; row < 8; ++row) {
    for (const char* pattern : {"CCController.", "CCType.", "CCDepth."})
      keys.push_back(pattern + std::to_string(row));
  }
  for (const char* key : {"QGrid", "QStrength", "QSwing", "QEnds", "QControllers", "HTime",
                          "HVelocity", "HSeed"})
    keys.push_back(key);
  return keys;
}

TEST_F(EditSettingsTest, FreshProfileKeepsDefaultsAndExitWritesEveryKey) {
  EditSettings settings;
  loadEditSettings(settings);
  EXPECT_EQ(settings.transposeAmount, 12);
  EXPECT_EQ(settings.noClipping, 1);
  EXPECT_EQ(settings.rampPercents, 1);
  // A row left unset reads -1, which means off.
  EXPECT_EQ(settings.chord.controller[7], -1);
  EXPECT_EQ(settings.chord.depth[0], 100);

  saveEditSettings(settings);
  const std::vector<std::string> keys = allKeys();
  ASSERT_EQ(keys.size(), 41u);
  for (const std::string& key : keys)
    EXPECT_TRUE(guard.memoryProfile.contains(profileAppEditor, key)) << key;
  std::string text;
  // Numbers are stored as text, so an off row is written as "-1".
  ASSERT_TRUE(profile().read(profileAppEditor, "CCController.3", text));
  EXPECT_EQ(text, "-1");
}

TEST_F(EditSettingsTest, ValuesSurviveASaveAndLoad) {
  EditSettings saved;
  saved.transposeAmount = -7;
  saved.pasteMerge = pasteSlide;
  saved.chord.source = 2 + 74;
  saved.chord.controller[5] = 93;
  saved.chord.type[5] = curveInvOrganPipes;
  saved.chord.depth[7] = -250;
  saveEditSettings(saved);
  EditSettings loaded;
  loadEditSettings(loaded);
  EXPECT_EQ(loaded.transposeAmount, -7);
  EXPECT_EQ(loaded.pasteMerge, pasteSlide);
  EXPECT_EQ(loaded.chord.source, 76);
  EXPECT_EQ(loaded.chord.controller[5], 93);
  EXPECT_EQ(loaded.chord.type[5], curveInvOrganPipes);
  EXPECT_EQ(loaded.chord.depth[7], -250);
}

// The quantize settings go through the profile as numbers: the grid as its place in the list.
TEST_F(EditSettingsTest, QuantizeAndHumanizeSurviveASaveAndLoad) {
  EditSettings saved;
  QuantizeSettings quantize;
  ASSERT_TRUE(parseQuantizeGrid("1/8t", &quantize.grid));
  quantize.strength = 60;
  quantize.swing = 33;
  quantize.ends = NoteEnds::GridLength;
  quantize.controllers = true;
  // setQuantize turns the settings into the numbers that are saved, and quantize() builds them
  // back, as the reads after loading show.
  saved.setQuantize(quantize);
  saved.humanize = {12, 7, 123456};
  saveEditSettings(saved);
  EditSettings loaded;
  // Before loading, a fresh EditSettings shows the default grid 1/16, so the later 1/8t can only
  // come from the profile.
  EXPECT_EQ(quantizeGridText(loaded.quantize().grid), "1/16");
  loadEditSettings(loaded);
  const QuantizeSettings read = loaded.quantize();
  EXPECT_EQ(quantizeGridText(read.grid), "1/8t");
  EXPECT_EQ(read.strength, 60);
  EXPECT_EQ(read.swing, 33);
  EXPECT_EQ(read.ends, NoteEnds::GridLength);
  EXPECT_TRUE(read.controllers);
  EXPECT_EQ(loaded.humanize.time, 12);
  EXPECT_EQ(loaded.humanize.velocity, 7);
  EXPECT_EQ(loaded.humanize.seed, 123456);
  // A hand-edited grid or ends out of their lists read as the defaults.
  loaded.quantizeGrid = 99;
  loaded.quantizeEnds = -3;
  EXPECT_EQ(quantizeGridText(loaded.quantize().grid), "1/16");
  EXPECT_EQ(loaded.quantize().ends, NoteEnds::FollowStart);
}

TEST_F(EditSettingsTest, ReadingStoredTexts) {
  const std::pair<const char*, int> cases[] = {
      {"-7", -7}, {"abc", 0}, {"42xyz", 42}, {"", 5}, {"  300", 300}};
  for (const auto& [text, expected] : cases) {
    // Each text is written under Amount and read into a value reset to 5. A leading number is read
    // and anything after it ignored, and leading spaces are skipped. Text without a number gives
    // 0, and an empty text leaves the 5.
    profile().write(profileAppEditor, "Amount", text);
    int32_t value = 5;
    readEditSetting("Amount", value);
    EXPECT_EQ(value, expected) << '"' << text << '"';
  }
  int32_t value = 5;
  // A key missing from the profile also leaves the value as it was.
  readEditSetting("NoSuchKey", value);
  EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace duzidu::test
