// The main menu's commands and their dispatch.
#pragma once

#include "document/document.h"
#include "platform/commandIds.h"

namespace duzidu {

// Runs a main-menu command; unknown ids do nothing.
void dispatchCommand(Document& doc, int commandId);

// The commands defined with the main window.
void previousBar(Document& doc);
void nextBar(Document& doc);
void setBookmark(Document& doc);
void goToBookmark(Document& doc);
void externalPlayerSettings(Document& doc);

}  // namespace duzidu
