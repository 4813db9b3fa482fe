/*
 * Maps each message id in the table from viewHooks.h to the English text its error box shows.
 */
#include "platform/viewHooks.h"

namespace duzidu {

const char* messageText(int messageId) {
  switch (messageId) {
    case msgInitFailed: return "Initialization failed.";
    case msgMainWindowFailed: return "Failed to create main window.";
    case msgRtmidiInitFailed: return "RTMIDI initialization failed.";
    case msgLoadFailed: return "Failed to load file.";
    case msgSaveFailed: return "Failed to save file.";
    case msgExtPlayerFailed: return "Failed to start external player.";
    case msgTempFileFailed: return "Failed to create temporary file.";
    case msgExtPlayerExited: return "The external player failed.";
    case msgOutputLost: return "The MIDI server stopped: playback ended.";
    // An id outside the table gives null rather than an empty text, so callers can tell it apart.
    default: return nullptr;
  }
}

}  // namespace duzidu
