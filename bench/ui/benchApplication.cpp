/*
 * Creates, on first call, one QApplication that the window benchmarks share; later calls return
 * the same instance. Before Qt starts, it picks the offscreen platform unless one is already set
 * and points XDG_RUNTIME_DIR at an owner-only temporary directory.
 */
#include "benchApplication.h"

#include <QApplication>
#include <cstdlib>
#include <filesystem>

namespace duzidu::bench {

QApplication* benchApplication() {
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto runtime = std::filesystem::temp_directory_path() / "duzidu-ui-bench";
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // These are static because QApplication keeps references to argc and argv for as long as it
    // lives.
    static int argc = 1;
    static char name[] = "duzidu_ui_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

}  // namespace duzidu::bench
