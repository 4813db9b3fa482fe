#include "ui/guardedApplication.h"

#include "document/memoryGuard.h"

namespace duzidu {

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  runGuarded("this action", [&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

}  // namespace duzidu
