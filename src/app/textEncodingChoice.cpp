/*
 * Maps the Header panel's encoding list to choices. Item 0 is Automatic, items 1 to
 * offeredEncodingCount are the offered encodings, and offeredEncodingCount+1 is the song's own
 * choice when it is not offered. textEncodingItems, textEncodingItem and textEncodingChoiceOf must
 * keep this same layout. Choosing goes through chooseSongEncoding and tells the views, and the
 * default lives in the profile.
 */
#include "app/textEncodingChoice.h"

#include "model/textEncoding.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"

namespace duzidu {

namespace {

constexpr const char* textEncodingKey = "TextEncoding";

}  // namespace

std::vector<std::string> textEncodingItems(const Song& song) {
  std::vector<std::string> items;
  items.push_back(std::string(automaticEncoding) + " (" + song.encoding.detected + ")");
  for (std::size_t i = 0; i < offeredEncodingCount; ++i) items.push_back(offeredEncodings[i].name);
  // textEncodingItem gives offeredEncodingCount+1, which equals items.size() here, exactly when
  // the chosen name is not offered. The extra item is appended only then.
  if (song.encoding.chosen && textEncodingItem(song) == int(items.size()))
    items.push_back(song.encoding.name);
  return items;
}

int textEncodingItem(const Song& song) {
  if (!song.encoding.chosen) return 0;
  for (std::size_t i = 0; i < offeredEncodingCount; ++i)
    if (song.encoding.name == offeredEncodings[i].name) return int(i) + 1;
  return int(offeredEncodingCount) + 1;  // the song's own choice, after the offered ones
}

std::string textEncodingChoiceOf(const Song& song, int item) {
  if (item <= 0) return automaticEncoding;
  // Item 1 is offeredEncodings[0], and any item past the offered ones gives the song's own name.
  if (std::size_t(item) <= offeredEncodingCount) return offeredEncodings[item - 1].name;
  return song.encoding.name;
}

std::string textEncodingStatus(const Song& song) {
  std::string status = "Detected: " + song.encoding.detected;
  if (song.encoding.uncertain)
    status += " (uncertain: the texts disagree or tell too little; choose the one they read right in)";
  return status;
}

bool chooseTextEncoding(Document& doc, std::string_view choice) {
  if (!chooseSongEncoding(doc.song, choice)) return false;
  // The views are told only after the texts were read in the new encoding.
  doc.hooks().documentChanged(changeSong);
  return true;
}

void makeTextEncodingDefault(std::string_view choice) {
  profile().write(profileAppEditor, textEncodingKey, std::string(choice));
}

std::string defaultTextEncoding() {
  std::string setting;
  // The read's result is not checked; the string starts empty.
  profile().read(profileAppEditor, textEncodingKey, setting);
  return setting;
}

}  // namespace duzidu
