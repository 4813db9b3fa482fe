// The file chooser the program uses for Open, Save As and the external player's Browse button.
#pragma once

#include <string>

#include "platform/fileRequest.h"

class QWidget;

namespace duzidu {

// Song files for Open and Save As; any file for the player. Starts in the request's folder.
// true with the chosen absolute path in `path`; false (path untouched) when cancelled.
bool chooseFileDialog(QWidget* owner, const FileRequest& request, std::string& path);

}  // namespace duzidu
