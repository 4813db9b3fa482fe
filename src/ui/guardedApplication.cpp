#include "ui/guardedApplication.h"

#include <new>

#include "document/memoryGuard.h"
#include "ui/mainWindow.h"

namespace duzidu {

namespace {

// The song the event works on: that of the main window the receiver belongs to, else that of the
// active window; null when there is none (the event then touches no song).
Document* documentOf(QObject* receiver) {
  for (QObject* object = receiver; object; object = object->parent())
    if (auto* window = qobject_cast<MainWindow*>(object)) return &window->document();
  for (QObject* object = QApplication::activeWindow(); object; object = object->parent())
    if (auto* window = qobject_cast<MainWindow*>(object)) return &window->document();
  return nullptr;
}

}  // namespace

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  Document* doc = documentOf(receiver);
  if (!doc) {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  struct Call {
    GuardedApplication* application;
    QObject* receiver;
    QEvent* event;
    bool handled;
  } call{this, receiver, event, false};
  // One pointer captured: the function object needs no memory of its own, however short it is.
  runGuarded(*doc, "this action", [&call] {
    call.handled = call.application->QApplication::notify(call.receiver, call.event);
  });
  return call.handled;
}

}  // namespace duzidu
