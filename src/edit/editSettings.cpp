#include "edit/editSettings.h"

#include <algorithm>
#include <string>

#include "edit/controllerChord.h"
#include "edit/paste.h"
#include "edit/transpose.h"
#include "edit/velocityScale.h"
#include "platform/profile.h"

namespace duzidu {

namespace {

struct Setting {
  const char* key;
  int32_t* value;
};

const Setting plainSettings[] = {
    {"NoClip", &noClipping},       {"Amount", &transposeAmount},  {"VSBegin", &rampStart},
    {"VSEnd", &rampEnd},           {"VSPercents", &rampPercents}, {"PasteMulti", &pasteMulti},
    {"PasteMerge", &pasteMerge},   {"CCSource", &chordSource},    {"CCKillOld", &chordRemoveOld},
};

std::string rowKey(const char* pattern, int row) { return pattern + std::to_string(row); }

template <typename Visit>
void forEachSetting(Visit visit) {
  for (const Setting& setting : plainSettings) visit(setting.key, *setting.value);
  for (int row = 0; row < chordRowCount; ++row) {
    visit(rowKey("CCController.", row).c_str(), chordController[row]);
    visit(rowKey("CCType.", row).c_str(), chordType[row]);
    visit(rowKey("CCDepth.", row).c_str(), chordDepth[row]);
  }
}

}  // namespace

void readEditSetting(const char* key, int32_t& value) {
  std::string text;
  if (!profile().read(profileAppEditor, key, text)) return;
  text.resize(std::min<size_t>(text.size(), 15));
  if (text.empty()) return;
  value = parseProfileInt(text);
}

void writeEditSetting(const char* key, int32_t value) {
  profile().write(profileAppEditor, key, std::to_string(value));
}

void loadEditSettings() {
  forEachSetting([](const char* key, int32_t& value) { readEditSetting(key, value); });
}

void saveEditSettings() {
  forEachSetting([](const char* key, int32_t& value) { writeEditSetting(key, value); });
}

void resetEditSettings() {
  transposeAmount = 12;
  noClipping = 1;
  rampStart = 100;
  rampEnd = 100;
  rampPercents = 1;
  pasteMulti = 1;
  pasteMerge = pasteBlend;
  chordSource = chordSourcePitch;
  chordRemoveOld = 0;
  for (int row = 0; row < chordRowCount; ++row) {
    chordController[row] = -1;
    chordType[row] = curveUnsignedLinear;
    chordDepth[row] = 100;
  }
}

}  // namespace duzidu
