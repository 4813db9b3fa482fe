// duzidu: the desktop editor.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/application.h"
#include "ui/guardedApplication.h"

namespace {

bool set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a display Qt aborts with a core dump; say what is wrong instead.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("QT_QPA_PLATFORM")) {
    std::fprintf(stderr,
                 "duzidu: no display (DISPLAY and WAYLAND_DISPLAY are not set); run it on a desktop "
                 "or under xvfb-run\n");
    return 1;
  }
  duzidu::GuardedApplication app(argc, argv);
  QApplication::setApplicationName("duzidu");
  QApplication::setDesktopFileName("duzidu");
  // The program ends when its shut-down is done, not when its last window disappears.
  QApplication::setQuitOnLastWindowClosed(false);
  // QApplication took its own options out of argv: the first one left names the song.
  duzidu::Application session(argc > 1 ? argv[1] : "");
  QObject::connect(&session, &duzidu::Application::finished, &app, &QApplication::quit,
                   Qt::QueuedConnection);
  if (!session.start()) return 1;
  return app.exec();
}
