// The main menu's commands and their dispatch.
#pragma once

#include "platform/commandIds.h"

namespace duzidu {

// Runs a main-menu command; unknown ids do nothing.
void dispatchCommand(int commandId);

// The commands defined with the main window.
void previousBar();
void nextBar();
void setBookmark();
void goToBookmark();
void externalPlayerSettings();

}  // namespace duzidu
