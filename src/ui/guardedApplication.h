// The desktop program's QApplication: every event is handled under the memory guard, so running
// out of memory in any window's handler refuses that action instead of ending the program with
// the unsaved song. The commands' own guards name what ran short; this one is the last resort.
#pragma once

#include <QApplication>

namespace duzidu {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace duzidu
