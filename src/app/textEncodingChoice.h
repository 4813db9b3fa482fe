// The Header panel's "Text encoding" choice: what the song's texts are read in (Automatic for
// what detection found, or an encoding by name), and making a choice the default for songs
// opened later. Choosing changes no byte of the song: it is not an edit, and saving writes the
// texts as they were.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "model/song.h"

namespace duzidu {

// The list's items: "Automatic (Shift-JIS)" with detection's answer, then every offered
// encoding's name, then the song's own choice where the list lacks it.
std::vector<std::string> textEncodingItems(const Song& song);
// The item that stands for the song's present choice.
int textEncodingItem(const Song& song);
// What an item chooses: automaticEncoding for item 0, else the encoding's name.
std::string textEncodingChoiceOf(const Song& song, int item);

// The line under the list: "Detected: Shift-JIS", with why detection is uncertain when it is.
std::string textEncodingStatus(const Song& song);

// Reads the song's texts in `choice` and has the lists and the panel show them again. False
// (nothing changed) for a name the system cannot convert.
bool chooseTextEncoding(Document& doc, std::string_view choice);
// Makes `choice` the default: the TextEncoding setting, written to the profile at once.
void makeTextEncodingDefault(std::string_view choice);
// "VEVODUDe"/"TextEncoding": what a loaded or new song's texts are read in, "Automatic" (or
// nothing) for what detection finds. Read from the profile each time, so every window's next
// song follows the choice made the default in any of them.
std::string defaultTextEncoding();

}  // namespace duzidu
