#include "ui/qtViewHooks.h"

#include <QAction>
#include <QMetaObject>

#include "ui/controlLinePanel.h"
#include "ui/eventDialog.h"
#include "ui/eventListWindow.h"
#include "ui/fileChooser.h"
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

void QtViewHooks::setMenuItemEnabled(int commandId, bool enabled) {
  if (!window_) return;
  if (QAction* action = window_->action(commandId)) action->setEnabled(enabled);
}

void QtViewHooks::setControlEnabled(int controlId, bool enabled) {
  if (!window_) return;
  if (controlId == controlHeaderApply)
    window_->headerPanel()->setApplyEnabled(enabled);
  else
    window_->controlLine()->setControlEnabled(controlId, enabled);
}

void QtViewHooks::setPlayPosition(const std::string& text) {
  if (window_) window_->controlLine()->setPlayPosition(QString::fromStdString(text));
}

void QtViewHooks::setTitle(const std::string& text) {
  if (window_) window_->setTitleText(QString::fromStdString(text));
}

void QtViewHooks::requestClose() {
  // As a posted close message: the menu command that asked has finished when the close runs.
  if (window_) QMetaObject::invokeMethod(window_, &QWidget::close, Qt::QueuedConnection);
}

void QtViewHooks::showError(int /*messageId*/, const std::string& text) {
  showErrorBox(window_, QString::fromStdString(text));
}

void QtViewHooks::showWarning(const std::string& text, const std::string& title) {
  showWarningBox(window_, QString::fromStdString(text), QString::fromStdString(title));
}

Answer QtViewHooks::askQuestion(const std::string& text, const std::string& title) {
  return askYesNoCancel(window_, QString::fromStdString(text), QString::fromStdString(title));
}

bool QtViewHooks::chooseFile(const FileRequest& request, std::string& path) {
  return chooseFileDialog(window_, request, path);
}

bool QtViewHooks::runEventDialog(EventDialogFields& fields, const Event& edited) {
  return window_ && runEventDialogWindow(window_, window_->document().song, fields, edited);
}

}  // namespace duzidu
