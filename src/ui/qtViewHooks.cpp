/*
 * Passes view hooks on to the main window when one is set; without one, the window calls do
 * nothing. Errors and warnings still go to the message boxes, with window_ as their parent.
 */
#include "ui/qtViewHooks.h"

#include <QMetaObject>

#include "ui/eventListWindow.h"
#include "ui/headerPanelWindow.h"
#include "ui/mainWindow.h"
#include "ui/messageBoxes.h"
#include "ui/trackListWindow.h"

namespace duzidu {

void QtViewHooks::documentChanged(uint32_t changes) {
  if (window_) window_->documentChanged(changes);
}

void QtViewHooks::showEventListWindow() {
  if (window_) window_->showEventList();
}

void QtViewHooks::showTrackListWindow() {
  if (window_) window_->showTrackList();
}

void QtViewHooks::showHeaderPanel() {
  if (window_) window_->showHeaderPanel();
}

void QtViewHooks::requestClose() {
  // Posted: the menu command that asked has finished when the windows close.
  if (window_) QMetaObject::invokeMethod(window_, &MainWindow::requestExit, Qt::QueuedConnection);
}

// The message id goes unused; only the text is shown.
void QtViewHooks::showError(int /*messageId*/, const std::string& text) {
  showErrorBox(window_, QString::fromStdString(text));
}

void QtViewHooks::showWarning(const std::string& text, const std::string& title) {
  showWarningBox(window_, QString::fromStdString(text), QString::fromStdString(title));
}

}  // namespace duzidu
