/*
 * Creates the test QApplication once and routes document changes to the real list windows.
 * documentChanged records each change, then refreshes whichever windows are attached, or marks the
 * document's rows stale. answerDialog queues an answer for the next modal dialog and a timeout
 * that rejects it. The timeout sets a shared flag, which dialogTimedOut reads and clears.
 */
#include "listTestHooks.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/eventListCommands.h"
#include "ui/eventListWindow.h"
#include "ui/trackListWindow.h"

namespace duzidu::test {

namespace {

// Shared by every answerDialog timeout and reset by dialogTimedOut.
bool timedOut = false;

}  // namespace

void ensureApplication() {
  if (QApplication::instance()) return;
  // A platform already chosen in the environment is kept.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Each process gets its own runtime folder, restricted to its owner.
  std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("duzidu-ui-tests-" + std::to_string(getpid()));
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  // These are static because QApplication keeps using argc and argv after construction.
  static int argc = 1;
  static char name[] = "ui_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// As the main window does: each list reads what changed.
void ListTestHooks::documentChanged(uint32_t changes) {
  RecordingHooks::documentChanged(changes);
  // A song or selection change rebuilds the event rows; without a window only the document's rows
  // are marked stale.
  if (changes & (changeSong | changeSelection)) {
    if (events)
      events->songChanged();
    else
      markEventRowsStale(*doc);
  } else if (changes & changePosition) {
    if (events)
      events->follow();
    else
      syncCurrentRow(*doc);
  }
  if (events && (changes & changeMarks)) events->marksChanged();
  if (tracks &&
      (changes & (changeSong | changeSelection | changePosition | changeTrackList | changeMarks)))
    tracks->refresh();
  if (changes & (changeSong | changeSelection | changeEnabled)) {
    if (events) events->updateMenu();
    if (tracks) tracks->updateMenu();
  }
}

void answerDialog(std::function<void(QWidget* dialog)> answer, int timeoutMs) {
  // The zero timer fires once the dialog's own event loop is running. If no modal widget is open
  // then, nothing is answered.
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
  // The flag is cleared so that each timeout is reported once.
  bool was = timedOut;
  timedOut = false;
  return was;
}

}  // namespace duzidu::test
