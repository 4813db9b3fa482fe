// A JACK server of the test's own: jackd with the dummy driver under a unique name, so a test
// never touches a user's server. This process's JACK_DEFAULT_SERVER names it (and
// JACK_NO_START_SERVER is set) while it lives, so child processes find it too. It is always
// stopped: by the destructor (SIGTERM, then SIGKILL after 2 s) and, should the test process die
// first, by the kernel on the parent's death.
// It runs in synchronous mode (-S): each cycle waits for every client. In the default mode a
// server stalled for 15 ms (a host taking the VM's CPU away) went on without some clients for a
// period, and what our output wrote in that period never reached the test's receiver; the tests
// judge our program, not the server's handling of a stall.
#pragma once

#include <sys/types.h>

#include <string>

namespace duzidu::test {

class JackServer {
 public:
  // `portLimit`: the server's port maximum, its driver's audio ports left out; jackd keeps one
  // for itself, so clients register `portLimit` - 1 ports and the next fails. 0: jackd's own.
  explicit JackServer(int periodFrames = 256, int sampleRate = 48000, int portLimit = 0);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  // true once the server answers.
  bool running() const { return running_; }
  // Stops the server under its clients (the destructor then has nothing to do).
  void kill();
  const std::string& name() const { return name_; }
  int periodFrames() const { return periodFrames_; }
  int sampleRate() const { return sampleRate_; }

 private:
  std::string name_;
  pid_t pid_ = 0;
  bool running_ = false;
  int periodFrames_;
  int sampleRate_;
};

}  // namespace duzidu::test
