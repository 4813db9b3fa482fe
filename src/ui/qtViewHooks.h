// The core's hooks answered by one main window: the change notification goes to its views,
// dialogs and messages to modal Qt dialogs over it.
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
  void requestClose() override;
  void showError(int messageId, const std::string& text) override;
  void showWarning(const std::string& text, const std::string& title) override;

 private:
  MainWindow* window_;
};

}  // namespace duzidu
