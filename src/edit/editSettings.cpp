#include "edit/editSettings.h"

#include <algorithm>
#include <string>

#include "platform/profile.h"

namespace duzidu {

namespace {

std::string rowKey(const char* pattern, int row) { return pattern + std::to_string(row); }

// Settings is EditSettings or const EditSettings: one order for reading and writing.
template <typename Settings, typename Visit>
void forEachSetting(Settings& settings, Visit visit) {
  visit("NoClip", settings.noClipping);
  visit("Amount", settings.transposeAmount);
  visit("VSBegin", settings.rampStart);
  visit("VSEnd", settings.rampEnd);
  visit("VSPercents", settings.rampPercents);
  visit("PasteMulti", settings.pasteMulti);
  visit("PasteMerge", settings.pasteMerge);
  visit("CCSource", settings.chord.source);
  visit("CCKillOld", settings.chord.removeOld);
  for (int row = 0; row < chordRowCount; ++row) {
    visit(rowKey("CCController.", row).c_str(), settings.chord.controller[row]);
    visit(rowKey("CCType.", row).c_str(), settings.chord.type[row]);
    visit(rowKey("CCDepth.", row).c_str(), settings.chord.depth[row]);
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

void loadEditSettings(EditSettings& settings) {
  forEachSetting(settings, [](const char* key, int32_t& value) { readEditSetting(key, value); });
}

void saveEditSettings(const EditSettings& settings) {
  forEachSetting(settings,
                 [](const char* key, const int32_t& value) { writeEditSetting(key, value); });
}

}  // namespace duzidu
