// What a file chooser is asked for, and the chooser the windows pass to what needs one.
#pragma once

#include <functional>
#include <string>

namespace duzidu {

// `startFolder`: the open song's folder for Open and Save As, else the folder of the last chosen
// file; empty until there is one.
struct FileRequest {
  std::string title;        // "Open file", "Save as", ...
  std::string initialText;  // the pattern shown first: "*.MID", "*.EXE"
  std::string okText;       // "Open", "Save"
  std::string startFolder;
};

// true with the chosen full path in `path`; false (path untouched) when cancelled.
using FileChooser = std::function<bool(const FileRequest& request, std::string& path)>;

}  // namespace duzidu
