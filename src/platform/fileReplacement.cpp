#include "platform/fileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iterator>
#include <vector>

#include "platform/failure.h"

namespace duzidu {

std::string systemReason(const std::string& path, int code) {
  return path + ": " + std::strerror(code);
}

const char* notRegularReason(mode_t mode) {
  if (S_ISREG(mode)) return "";
  return S_ISDIR(mode) ? ": is a folder" : ": not a regular file";
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// The file a save replaces: the path itself, or where its chain of symbolic links leads (also
// when the last link dangles: the save then creates the file it names). `exists` is false when
// there is no file yet.
bool resolveTarget(const std::string& path, std::string& target, struct stat& info, bool& exists,
                   std::string* error) {
  target = path;
  for (int links = 0; links <= 40; ++links) {
    if (::lstat(target.c_str(), &info) != 0) {
      if (errno != ENOENT) return fail(error, systemReason(path));
      exists = false;
      return true;
    }
    if (!S_ISLNK(info.st_mode)) {
      exists = true;
      const char* reason = notRegularReason(info.st_mode);
      return *reason == '\0' || fail(error, path + reason);
    }
    std::vector<char> link(static_cast<size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) + 1);
    ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return fail(error, systemReason(path));
    if (static_cast<size_t>(n) >= link.size()) return fail(error, systemReason(path, ENAMETOOLONG));
    std::string next(link.data(), static_cast<size_t>(n));
    if (next.empty() || next[0] != '/') next = target.substr(0, target.rfind('/') + 1) + next;
    target = std::move(next);
  }
  return fail(error, systemReason(path, ELOOP));
}

// The temporary file being written, for the signal handler to remove: the target stays as it was
// and no half-written file is left behind when the user interrupts a save. One file at a time is
// registered; a second one written meanwhile is still removed by its owner, only not on a signal.
constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
char pendingTemp[PATH_MAX];
volatile sig_atomic_t pendingTempSet = 0;
struct sigaction savedActions[std::size(cleanupSignals)];
bool installedActions[std::size(cleanupSignals)];

extern "C" void removePendingTemp(int signal) {
  if (pendingTempSet) ::unlink(pendingTemp);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);  // delivered with the standard action once the handler returns
}

class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// Only signals whose standard action ends the process are taken over: a program that handles or
// ignores them itself is not ended by them in the middle of a save.
bool registerTemp(const std::string& path) {
  SignalsBlocked blocked;
  if (pendingTempSet || path.size() >= sizeof pendingTemp) return false;
  std::memcpy(pendingTemp, path.c_str(), path.size() + 1);
  pendingTempSet = 1;
  for (size_t i = 0; i < std::size(cleanupSignals); ++i) {
    struct sigaction handler {};
    handler.sa_handler = removePendingTemp;
    sigemptyset(&handler.sa_mask);
    ::sigaction(cleanupSignals[i], nullptr, &savedActions[i]);
    installedActions[i] = !(savedActions[i].sa_flags & SA_SIGINFO) &&
                          savedActions[i].sa_handler == SIG_DFL &&
                          ::sigaction(cleanupSignals[i], &handler, nullptr) == 0;
  }
  return true;
}

void unregisterTemp() {
  SignalsBlocked blocked;
  pendingTempSet = 0;
  for (size_t i = 0; i < std::size(cleanupSignals); ++i)
    if (installedActions[i]) ::sigaction(cleanupSignals[i], &savedActions[i], nullptr);
}

}  // namespace

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::begin(const std::string& path, std::string* error) {
  abandon();
  struct stat info {};
  bool exists = false;
  if (!resolveTarget(path, target_, info, exists, error)) return false;
  path_ = path;
  // In the target's own folder, so that the rename cannot cross file systems; a short name of
  // our own, so that a target name near the length limit still leaves room for it.
  temp_ = target_.substr(0, target_.rfind('/') + 1) + ".duzidu-XXXXXX";
  {
    SignalsBlocked blocked;  // no signal between creating the file and registering it
    fd_ = ::mkstemp(temp_.data());
    if (fd_ >= 0) registered_ = registerTemp(temp_);
  }
  if (fd_ < 0) {
    temp_.clear();
    return fail(error, systemReason(path));
  }
  mode_t mode;
  if (exists) {
    mode = info.st_mode & 07777;
    // Owner first: changing it may clear the set-id bits that the mode then restores. Not being
    // allowed to give the file away (or to a group we are not in) is no reason to fail.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      [[maybe_unused]] bool kept = ::fchown(fd_, info.st_uid, info.st_gid) == 0 ||
                                   ::fchown(fd_, static_cast<uid_t>(-1), info.st_gid) == 0;
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    std::string reason = systemReason(path);
    abandon();
    return fail(error, reason);
  }
  return true;
}

bool FileReplacement::commit(std::string* error) {
  if (fd_ < 0) return fail(error, path_ + ": not open");
  int fd = fd_;
  fd_ = -1;
  bool written = ::fsync(fd) == 0;
  int code = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    code = errno;
  }
  if (written && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    written = false;
    code = errno;
  }
  if (!written) {
    abandon();
    return fail(error, systemReason(path_, code));
  }
  temp_.clear();  // renamed into place: no longer ours to remove
  if (registered_) unregisterTemp();
  registered_ = false;
  return true;
}

void FileReplacement::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (registered_) unregisterTemp();
  registered_ = false;
}

}  // namespace duzidu
