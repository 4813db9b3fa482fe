// The main menu's commands and their dispatch.
#pragma once

#include <functional>

#include "document/document.h"
#include "platform/commandIds.h"

namespace duzidu {

// Runs a main-menu command; unknown ids do nothing, and so do About, External player and the file
// commands, which the window runs (ui/fileMenu.h).
void dispatchCommand(Document& doc, int commandId);

// The commands defined with the main window.
void previousBar(Document& doc);
void nextBar(Document& doc);
void setBookmark(Document& doc);
void goToBookmark(Document& doc);
// Settings > External player: `dialog` runs only while the transport is idle, with Play disabled
// and the player told the settings are open.
void externalPlayerSettings(Document& doc, const std::function<void()>& dialog);

}  // namespace duzidu
