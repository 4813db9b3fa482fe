// SIGINT and SIGTERM end playing or recording the way Stop does, instead of ending the process
// at once: the tool then sends its resets, or keeps and saves the take.
#pragma once

#include <signal.h>

namespace duzidu::cli {

// The signal that asked to stop; 0 until one came.
extern volatile sig_atomic_t stopSignal;
void catchStopSignals();

}  // namespace duzidu::cli
