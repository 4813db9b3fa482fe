/*
 * Installs one handler for SIGINT and SIGTERM that only stores the signal number in stopSignal,
 * for the tool's loops to check.
 */
#include "cli/stopSignals.h"

namespace duzidu::cli {

volatile sig_atomic_t stopSignal = 0;

namespace {

void onStopSignal(int signal) { stopSignal = signal; }

}  // namespace

void catchStopSignals() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

}  // namespace duzidu::cli
