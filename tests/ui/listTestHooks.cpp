#include "listTestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/eventListCommands.h"
#include "ui/eventDialog.h"
#include "ui/eventListWindow.h"
#include "ui/trackParametersDialog.h"
#include "ui/trackListWindow.h"

namespace duzidu::test {

namespace {

bool timedOut = false;

}  // namespace

void ensureApplication() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("duzidu-ui-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void ListTestHooks::eventListChanged() {
  RecordingHooks::eventListChanged();
  if (events)
    events->songChanged();
  else
    markEventRowsStale(*doc);
}

void ListTestHooks::eventListFollow() {
  RecordingHooks::eventListFollow();
  if (events)
    events->follow();
  else
    syncCurrentRow(*doc);
}

void ListTestHooks::refreshTrackList() {
  RecordingHooks::refreshTrackList();
  if (tracks) tracks->refresh();
}

void ListTestHooks::updateEventMenu() {
  RecordingHooks::updateEventMenu();
  if (events) events->updateMenu();
}

void ListTestHooks::updateTrackMenu() {
  RecordingHooks::updateTrackMenu();
  if (tracks) tracks->updateMenu();
}

bool ListTestHooks::runDialog(DialogId dialog) {
  calls.push_back("dialog " + std::to_string(dialog));
  switch (dialog) {
    case dialogTrackParameters: return runTrackParametersDialog(dialogParent);
    default: return false;
  }
}

bool ListTestHooks::runEventDialog(EventDialogFields& fields, const Event& edited) {
  calls.push_back("dialog " + std::to_string(dialogEvent));
  return runEventDialogWindow(dialogParent, doc->song, fields, edited);
}

void answerDialog(std::function<void(QWidget* dialog)> answer, int timeoutMs) {
  QTimer::singleShot(0, [answer] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (dialog) answer(dialog);
  });
  QTimer::singleShot(timeoutMs, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      timedOut = true;
      dialog->reject();
    }
  });
}

bool dialogTimedOut() {
  bool was = timedOut;
  timedOut = false;
  return was;
}

}  // namespace duzidu::test
