// Running out of memory never ends the program: a command that meets a std::bad_alloc is
// refused as a whole. The guard sits where commands are dispatched (the main menu, the lists'
// commands, the tool's operations, the windows' event handling), not around each allocation.
#pragma once

#include <functional>
#include <string>

#include "document/document.h"
namespace duzidu {

// Runs `command`. When memory runs out inside it, what the command began is undone: an edit
// bracket it opened puts the song back as the bracket's undo snapshot holds it (the snapshot is
// dropped), a song it acquired is released; then the error box says "Not enough memory for
// WHAT: the song is as it was before." and the result is false. Brackets and locks taken before
// the call (a command whose dialog is running) are left to their owner.
bool runGuarded(Document& doc, const std::string& what, const std::function<void()>& command);

// The message of a refusal for lack of memory.
std::string notEnoughMemory(const std::string& what);

}  // namespace duzidu
