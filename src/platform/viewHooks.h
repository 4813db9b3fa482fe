// The one interface through which the core reaches the windows: the change notification (the
// windows read the state it names to paint) and messages. The core asks nothing: the windows ask
// their questions before they call a command and pass the answers in.
// The desktop build installs its Qt implementation for each window's document; tests install a
// recorder. With none installed every hook does nothing.
#pragma once

#include <cstdint>
#include <string>

namespace duzidu {

// Controls of the panels whose enabled state the core decides.
inline constexpr int controlPlay = 3100;
inline constexpr int controlStop = 3101;
inline constexpr int controlGoTo = 3103;
inline constexpr int controlPlayPosition = 3112;
inline constexpr int controlHeaderApply = 5004;

// Message table: the texts shown by showError.
inline constexpr int msgInitFailed = 400;
inline constexpr int msgMainWindowFailed = 401;
inline constexpr int msgRtmidiInitFailed = 402;
inline constexpr int msgLoadFailed = 403;
inline constexpr int msgSaveFailed = 404;
inline constexpr int msgExtPlayerFailed = 405;
inline constexpr int msgTempFileFailed = 406;
inline constexpr int msgExtPlayerExited = 407;
inline constexpr int msgOutputLost = 408;
// The text of a message id; null for an id the table does not hold.
const char* messageText(int messageId);
inline constexpr const char* errorTitle = "Error !";

// A Yes/No/Cancel question's answer, as the windows' boxes give it.
enum class Answer { Yes, No, Cancel };

// What changed in the document a window shows. Each edit, move or command sends one notification
// carrying all it changed; the windows read the document's state to paint it.
enum DocumentChange : uint32_t {
  changeSong = 1u << 0,       // events, tracks or header: every view is built again
  changePosition = 1u << 1,   // the current position and event
  changeMarks = 1u << 2,      // the marked range
  changeSelection = 1u << 3,  // the track selection: the track list and the event list's filter
  changeTrackList = 1u << 4,  // the current track, mute flags: the track list's rows
  changeHeader = 1u << 5,     // the format or division alone
  changeEnabled = 1u << 6,    // the edit lock, what the commands need, the transport: menus, Play
  changeFile = 1u << 7,       // the file name or the modified marker: the title
};

struct ViewHooks {
  virtual ~ViewHooks() = default;

  // Views.
  // `changes`: DocumentChange bits.
  virtual void documentChanged(uint32_t /*changes*/) {}
  virtual void showEventListWindow() {}
  virtual void showTrackListWindow() {}
  virtual void showHeaderPanel() {}

  // Main frame.
  // File > Exit: the program closes every main window, each as its close button would.
  virtual void requestClose() {}

  // Messages and dialogs.
  // The error box: title "Error !", one OK button, the error icon and the alarm.
  virtual void showError(int /*messageId*/, const std::string& /*text*/) {}
  // A box with the warning icon and one OK button, for what the user must know but need not
  // answer (what could not be read of a file that was opened).
  virtual void showWarning(const std::string& /*text*/, const std::string& /*title*/) {}
};


}  // namespace duzidu
