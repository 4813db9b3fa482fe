// The core's hooks answered by the windows: refreshes go to the views, menu and control states
// to the main window and its panels, dialogs and messages to modal Qt dialogs.
#pragma once

#include "platform/viewHooks.h"

namespace duzidu {

class MainWindow;

class QtViewHooks : public ViewHooks {
 public:
  explicit QtViewHooks(MainWindow* window) : window_(window) {}
  // The windows are going away: from now on every hook does nothing.
  void detach() { window_ = nullptr; }

  void documentChanged(uint32_t changes) override;
  void showEventListWindow() override;
  void showTrackListWindow() override;
  void showHeaderPanel() override;
  void setMenuItemEnabled(int commandId, bool enabled) override;
  void setControlEnabled(int controlId, bool enabled) override;
  void setPlayPosition(const std::string& text) override;
  void setTitle(const std::string& text) override;
  void requestClose() override;
  void showError(int messageId, const std::string& text) override;
  void showWarning(const std::string& text, const std::string& title) override;
  Answer askQuestion(const std::string& text, const std::string& title) override;
  bool chooseFile(const FileRequest& request, std::string& path) override;
  bool runEventDialog(EventDialogFields& fields, const Event& edited) override;

 private:
  MainWindow* window_;
};

}  // namespace duzidu
