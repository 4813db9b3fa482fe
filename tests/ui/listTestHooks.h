// What the window tests of the two lists share: a Qt application on the offscreen platform, and
// hooks that record like RecordingHooks and route the views' refreshes and the dialogs to the
// real windows, as the desktop program's hooks do.
#pragma once

#include <QWidget>
#include <functional>

#include "support/recordingHooks.h"

namespace duzidu {

class EventListWindow;
class TrackListWindow;

namespace test {

// Creates the application once (offscreen unless a platform is chosen, a private runtime
// folder); later calls find it.
void ensureApplication();
// As the first member of a fixture, so that the application exists before its widgets.
struct ApplicationReady {
  ApplicationReady() { ensureApplication(); }
};

class ListTestHooks : public RecordingHooks {
 public:
  EventListWindow* events = nullptr;
  TrackListWindow* tracks = nullptr;
  Document* doc = nullptr;  // the document the windows show

  void documentChanged(uint32_t changes) override;
};

// Answers the next modal dialog: `answer` runs on it as soon as it is open. A dialog still open
// after `timeoutMs` is closed (rejected) and reported, so a broken lookup fails instead of hanging.
void answerDialog(std::function<void(QWidget* dialog)> answer, int timeoutMs = 5000);
// true when a dialog had to be closed by the fallback since the last call.
bool dialogTimedOut();

}  // namespace test
}  // namespace duzidu
