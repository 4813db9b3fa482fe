// The one QApplication the window benchmarks share, on Qt's offscreen platform unless one is set.
#pragma once

class QApplication;

namespace duzidu::bench {

QApplication* benchApplication();

}  // namespace duzidu::bench
