#include "ui/guardedApplication.h"

#include "document/memoryGuard.h"

namespace duzidu {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  struct Call {
    GuardedApplication* application;
    QObject* receiver;
    QEvent* event;
    bool handled;
  } call{this, receiver, event, false};
  // One pointer captured: the function object needs no memory of its own, however short it is.
  runGuarded("this action", [&call] {
    call.handled = call.application->QApplication::notify(call.receiver, call.event);
  });
  return call.handled;
}

}  // namespace duzidu
