// The song's file name, its modified flag and the main window's title.
#pragma once

#include <string>

namespace duzidu {

inline constexpr const char* appTitle = "VU DUVE Duzidu";
inline constexpr const char* untitledName = "(Untitled)";
inline constexpr const char* eventListTitle = "Event List";
inline constexpr const char* trackListTitle = "Track/Bars List";
inline constexpr const char* savePrompt = "File has changed. Save it?";
inline constexpr const char* warningTitle = "Warning";

extern std::string fileName;  // empty while untitled
extern bool modified;
extern std::string lastDrive;  // folder of the last path chosen in any file dialog

// "VU DUVE Duzidu - [*] path" when modified, "VU DUVE Duzidu - path" when not.
std::string titleText();
void updateTitle();
void markModified();

// The folder part of a path: "/a/b" for "/a/b/c.mid", "/" for "/c.mid", empty for "c.mid".
std::string folderOf(const std::string& path);

// The file chooser with the program's settings: starts in `startFolder`, else in lastDrive, and
// remembers the chosen folder. true with the full path in `result`; false (result untouched) when
// cancelled.
bool fileDialog(const std::string& title, const std::string& initialText,
                const std::string& okText, std::string& result,
                const std::string& startFolder = {});

void resetDocument();

}  // namespace duzidu
