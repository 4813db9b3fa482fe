#include "edit/editSettings.h"

#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "editFixture.h"

namespace duzidu::test {
namespace {

using EditSettingsTest = EditTest;

std::vector<std::string> allKeys() {
  std::vector<std::string> keys = {"NoClip",     "Amount",     "VSBegin",  "VSEnd",    "VSPercents",
                                   "PasteMulti", "PasteMerge", "CCSource", "CCKillOld"};
  for (int row = 0; row < 8; ++row) {
    for (const char* pattern : {"CCController.", "CCType.", "CCDepth."})
      keys.push_back(pattern + std::to_string(row));
  }
  return keys;
}

TEST_F(EditSettingsTest, FreshProfileKeepsDefaultsAndExitWritesEveryKey) {
  loadEditSettings();
  EXPECT_EQ(transposeAmount, 12);
  EXPECT_EQ(noClipping, 1);
  EXPECT_EQ(rampPercents, 1);
  EXPECT_EQ(chordController[7], -1);
  EXPECT_EQ(chordDepth[0], 100);

  saveEditSettings();
  const std::vector<std::string> keys = allKeys();
  ASSERT_EQ(keys.size(), 33u);
  for (const std::string& key : keys)
    EXPECT_TRUE(guard.memoryProfile.contains(profileAppEditor, key)) << key;
  std::string text;
  ASSERT_TRUE(profile().read(profileAppEditor, "CCController.3", text));
  EXPECT_EQ(text, "-1");
}

TEST_F(EditSettingsTest, ValuesSurviveASaveAndLoad) {
  transposeAmount = -7;
  pasteMerge = pasteSlide;
  chordSource = 2 + 74;
  chordController[5] = 93;
  chordType[5] = curveInvOrganPipes;
  chordDepth[7] = -250;
  saveEditSettings();
  resetEditSettings();
  loadEditSettings();
  EXPECT_EQ(transposeAmount, -7);
  EXPECT_EQ(pasteMerge, pasteSlide);
  EXPECT_EQ(chordSource, 76);
  EXPECT_EQ(chordController[5], 93);
  EXPECT_EQ(chordType[5], curveInvOrganPipes);
  EXPECT_EQ(chordDepth[7], -250);
}

TEST_F(EditSettingsTest, ReadingStoredTexts) {
  const std::pair<const char*, int> cases[] = {
      {"-7", -7}, {"abc", 0}, {"42xyz", 42}, {"", 5}, {"  300", 300}};
  for (const auto& [text, expected] : cases) {
    profile().write(profileAppEditor, "Amount", text);
    int32_t value = 5;
    readEditSetting("Amount", value);
    EXPECT_EQ(value, expected) << '"' << text << '"';
  }
  int32_t value = 5;
  readEditSetting("NoSuchKey", value);
  EXPECT_EQ(value, 5);
}

}  // namespace
}  // namespace duzidu::test
