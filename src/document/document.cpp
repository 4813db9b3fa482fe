#include "document/document.h"

#include "platform/viewHooks.h"

namespace duzidu {

std::string fileName;
bool modified = false;
std::string lastDrive;

std::string titleText() {
  std::string title = appTitle;
  title += modified ? " - [*] " : " - ";
  title += fileName.empty() ? std::string(untitledName) : fileName;
  return title;
}

void updateTitle() { viewHooks().setTitle(titleText()); }

void markModified() {
  modified = true;
  updateTitle();
}

std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool fileDialog(const std::string& title, const std::string& initialText,
                const std::string& okText, std::string& result, const std::string& startFolder) {
  FileRequest request{title, initialText, okText, startFolder.empty() ? lastDrive : startFolder};
  std::string chosen;
  if (!viewHooks().chooseFile(request, chosen) || chosen.empty()) return false;
  result = chosen;
  // Where the chooser starts next time: the folder of this choice.
  lastDrive = folderOf(chosen);
  return true;
}

void resetDocument() {
  fileName.clear();
  modified = false;
  lastDrive.clear();
}

}  // namespace duzidu
