/*
 * Starts a private jackd with the dummy driver in a forked child. It then polls by opening a probe
 * client under the server's name until the server answers, the child exits, or about 5 seconds
 * pass. On success the environment names this server as the default, so clients of this process
 * and its children connect to it. kill() and the destructor stop the child and reap it.
 */
#include "support/jackServer.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace duzidu::test {

namespace {

void quiet(const char*) {}

bool answers(const std::string& name) {
  // JACK's error and info printing is silenced, since failed probes are expected while the server
  // starts.
  jack_set_error_function(quiet);
  jack_set_info_function(quiet);
  jack_status_t status;
  jack_client_t* client = jack_client_open(
      "duzidu-test-probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status,
      name.c_str());
  if (!client) return false;
  jack_client_close(client);
  return true;
}

}  // namespace

JackServer::JackServer(int periodFrames, int sampleRate, int portLimit)
    : name_("duzidu-test-" + std::to_string(getpid())),
      periodFrames_(periodFrames),
      sampleRate_(sampleRate) {
  std::vector<std::string> args{"jackd", "-S", "-n", name_};
  // With a port limit, -p sets the server's maximum. -C 0 and -P 0 after the driver give the dummy
  // driver no capture or playback ports, so the limit is left to clients.
  if (portLimit > 0) args.insert(args.end(), {"-p", std::to_string(portLimit)});
  args.insert(args.end(), {"-d", "dummy", "-r", std::to_string(sampleRate), "-p",
                           std::to_string(periodFrames)});
  if (portLimit > 0) args.insert(args.end(), {"-C", "0", "-P", "0"});
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // The kernel kills the child if this process dies first.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    // execvp searches PATH. If it fails, the child leaves through _exit with 127, running none of
    // the parent's exit handlers.
    execvp("jackd", argv.data());
    _exit(127);
  }
  // After a failed fork pid_ is 0, so running_ stays false and kill() has nothing to do.
  if (pid_ < 0) {
    pid_ = 0;
    return;
  }
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
  setenv("JACK_NO_START_SERVER", "1", 1);
  // At most 500 probes with 10 ms pauses: roughly 5 seconds plus the probes' own time.
  for (int i = 0; i < 500 && !running_; ++i) {
    int status;
    // The child is already reaped here, so pid_ is cleared and kill() will not signal a reused
    // process id.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // jackd gave up
      pid_ = 0;
      break;
    }
    running_ = answers(name_);
    if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// SIGTERM first: a server killed outright leaves its entry in the machine's JACK registry, and
// after a few such entries no server starts at all, the user's own included.
void JackServer::kill() {
  if (pid_ == 0) return;
  ::kill(pid_, SIGTERM);
  bool ended = false;
  // At most 200 checks 10 ms apart, about 2 seconds, before SIGKILL.
  for (int i = 0; i < 200 && !ended; ++i) {
    ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_ = 0;
  running_ = false;
}

JackServer::~JackServer() {
  unsetenv("JACK_DEFAULT_SERVER");
  unsetenv("JACK_NO_START_SERVER");
  kill();
}

}  // namespace duzidu::test
