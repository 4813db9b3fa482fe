// A ViewHooks that records what the core tells the windows, with the windows' questions and
// file choosers answered from scripts; and a fixture with a fresh document and the program-wide
// state back at its start.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "document/document.h"
#include "platform/fileRequest.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"

namespace duzidu {

// "changed song position" for the DocumentChange bits.
std::string changeText(uint32_t changes);

class RecordingHooks : public ViewHooks {
 public:
  // Every call in order: "changed song", "dialog 7000", "error 403", ...
  std::vector<std::string> calls;
  std::vector<int> errors;  // message ids
  std::vector<std::string> errorTexts;  // the texts shown with them
  std::vector<std::string> questions;
  std::vector<std::string> warnings;  // texts of the warning boxes
  std::vector<FileRequest> fileRequests;
  int closeRequests = 0;
  uint32_t changed = 0;  // every DocumentChange bit notified since the last clear

  // Scripts; unset ones answer Cancel / no file / false.
  std::function<Answer(const std::string& text)> onQuestion;
  std::function<bool(const FileRequest&, std::string& path)> onChooseFile;

  void clear();
  // How many recorded calls equal `name`.
  int count(const std::string& name) const;
  // Index of the first recorded call equal to `name`, -1 when none.
  int indexOf(const std::string& name) const;

  // Recorded as "changed" and the names of the bits: "changed song position enabled".
  void documentChanged(uint32_t changes) override;
  void showEventListWindow() override;
  void showTrackListWindow() override;
  void showHeaderPanel() override;
  void requestClose() override;
  void showError(int messageId, const std::string& text) override;
  // Recorded as "warning".
  void showWarning(const std::string& text, const std::string& title) override;
  // The window's question box for what asks one: recorded as "question" in questions and
  // answered by onQuestion.
  Answer askQuestion(const std::string& text, const std::string& title);
  std::function<Answer(const std::string& text, const std::string& title)> questionBox() {
    return [this](const std::string& text, const std::string& title) {
      return askQuestion(text, title);
    };
  }
  // The window's file chooser for what takes one: recorded in fileRequests and answered by
  // onChooseFile.
  bool chooseFile(const FileRequest& request, std::string& path);
  FileChooser chooser() {
    return [this](const FileRequest& request, std::string& path) {
      return chooseFile(request, path);
    };
  }
};

// The state the whole program shares (the clipboard, undo budget, profile,
// last folder) back to its start on entry and again on exit, the recorder installed for the
// playback layer and for a fresh document of the test's own, with the player's listener that the
// windows install.
class GlobalStateGuard {
 public:
  GlobalStateGuard();
  ~GlobalStateGuard();
  GlobalStateGuard(const GlobalStateGuard&) = delete;
  GlobalStateGuard& operator=(const GlobalStateGuard&) = delete;

  RecordingHooks hooks;
  MemoryProfile memoryProfile;
  Document doc;

  // The program-wide state back to its start and a new document with the same hooks in place of
  // `doc`.
  void reset();
  // The program-wide state alone.
  static void resetAll();

 private:
  void connectPlayer();
  int playerListener_ = 0;  // the windows' listener on the document's player, as the program has
};

}  // namespace duzidu
