#include "platform/viewHooks.h"

namespace duzidu {

namespace {

ViewHooks silentHooks;
ViewHooks* installed = &silentHooks;

}  // namespace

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
    default: return nullptr;
  }
}

void setViewHooks(ViewHooks* hooks) { installed = hooks ? hooks : &silentHooks; }

ViewHooks& viewHooks() { return *installed; }

void showError(int messageId) {
  const char* text = messageText(messageId);
  viewHooks().showError(messageId, text ? text : "");
}

void showError(int messageId, const std::string& reason) {
  const char* text = messageText(messageId);
  std::string message = text ? text : "";
  if (!reason.empty()) message += (message.empty() ? "" : "\n") + reason;
  viewHooks().showError(messageId, message);
}

}  // namespace duzidu
