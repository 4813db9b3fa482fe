/*
 * Reads and writes the edit dialogs' settings in the user profile, one decimal integer per key. A
 * single template walks every setting with its key in a fixed order. Loading and saving each pass
 * it a lambda that reads or writes one key, so both always use the same key for the same field.
 * quantize and setQuantize convert between the stored integers and QuantizeSettings, storing the
 * grid as its position in quantizeGrids().
 */
#include "edit/editSettings.h"

#include <algorithm>
#include <string>

#include "platform/profile.h"

namespace duzidu {

namespace {

// Row keys append the row number: row 3 of the controllers gives "CCController.3".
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
    // The key string lives only until the end of this full expression, so the pointer handed to
    // visit is valid only during that call.
    visit(rowKey("CCController.", row).c_str(), settings.chord.controller[row]);
    visit(rowKey("CCType.", row).c_str(), settings.chord.type[row]);
    visit(rowKey("CCDepth.", row).c_str(), settings.chord.depth[row]);
  }
  visit("QGrid", settings.quantizeGrid);
  visit("QStrength", settings.quantizeStrength);
  visit("QSwing", settings.quantizeSwing);
  visit("QEnds", settings.quantizeEnds);
  visit("QControllers", settings.quantizeControllers);
  visit("HTime", settings.humanize.time);
  visit("HVelocity", settings.humanize.velocity);
  visit("HSeed", settings.humanize.seed);
}

}  // namespace

QuantizeSettings EditSettings::quantize() const {
  QuantizeSettings settings;
  const std::vector<QuantizeGrid>& grids = quantizeGrids();
  // An index outside the list leaves the grid QuantizeSettings starts with.
  if (quantizeGrid >= 0 && size_t(quantizeGrid) < grids.size())
    settings.grid = grids[size_t(quantizeGrid)];
  settings.strength = quantizeStrength;
  settings.swing = quantizeSwing;
  if (quantizeEnds == int32_t(NoteEnds::ToGrid) || quantizeEnds == int32_t(NoteEnds::GridLength))
    settings.ends = NoteEnds(quantizeEnds);
  settings.controllers = quantizeControllers != 0;
  return settings;
}

void EditSettings::setQuantize(const QuantizeSettings& settings) {
  const std::vector<QuantizeGrid>& grids = quantizeGrids();
  // A grid missing from the list stores grids.size(), which quantize() then reads as out of range.
  quantizeGrid = int32_t(std::find(grids.begin(), grids.end(), settings.grid) - grids.begin());
  quantizeStrength = settings.strength;
  quantizeSwing = settings.swing;
  quantizeEnds = int32_t(settings.ends);
  quantizeControllers = settings.controllers ? 1 : 0;
}

void readEditSetting(const char* key, int32_t& value) {
  std::string text;
  if (!profile().read(profileAppEditor, key, text)) return;
  // Only the first 15 characters are parsed.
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
