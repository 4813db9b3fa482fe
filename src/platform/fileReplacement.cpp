#include "platform/fileReplacement.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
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

// Whether files are written unnamed until complete (the tests turn it off to try the named way):
// program-wide, as the system's support for it is.
bool& unnamedAllowed() {
  static bool allowed = true;
  return allowed;
}

std::string folderOf(const std::string& target) { return target.substr(0, target.rfind('/') + 1); }

// A name for the moment between linking the finished file and renaming it over the target.
std::string temporaryName(const std::string& folder) {
  static unsigned counter = 0;  // program-wide: no two names of this process alike
  auto now = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  unsigned long long mix = now ^ (static_cast<unsigned long long>(::getpid()) << 32) ^ ++counter;
  std::string name = folder + ".duzidu-";
  for (int i = 0; i < 6; ++i, mix /= 36) name += "0123456789abcdefghijklmnopqrstuvwxyz"[mix % 36];
  return name;
}

// A file no one may write (chmod a-w) was marked by the user to be kept: refused also for the
// superuser, whom the system would let replace it. Otherwise the system decides, for the user's
// effective ids, as it would for writing the file itself. A folder the user may not write in
// is named, since the file itself may well be writable.
bool mayReplace(const std::string& path, const std::string& target, bool exists,
                const struct stat& info, std::string* error) {
  if (exists) {
    if ((info.st_mode & 0222) == 0) return fail(error, path + " is read-only");
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      if (errno == EACCES) return fail(error, path + " is read-only");
      if (errno == EROFS) return fail(error, systemReason(path));
    }
  }
  std::string folder = folderOf(target);
  if (::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 &&
      errno == EACCES) {
    if (folder.size() > 1) folder.pop_back();
    return fail(error, "no permission to write in the folder " + (folder.empty() ? "." : folder));
  }
  return true;
}

}  // namespace

void useUnnamedTemporaries(bool use) { unnamedAllowed() = use; }

FileReplacement::~FileReplacement() { abandon(); }

bool FileReplacement::begin(const std::string& path, std::string* error) {
  abandon();
  struct stat info {};
  bool exists = false;
  if (!resolveTarget(path, target_, info, exists, error)) return false;
  if (!mayReplace(path, target_, exists, info, error)) return false;
  path_ = path;
  // In the target's own folder, so that the link or rename cannot cross file systems. Unnamed
  // where the file system allows it (and /proc lets us name it later): then nothing is left
  // behind whatever ends the process, SIGKILL included.
  std::string folder = folderOf(target_);
  // Read and write, as mkstemp's: the song's writer maps the file shared, which needs both.
  if (unnamedAllowed() && ::access("/proc/self/fd", X_OK) == 0)
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  unnamed_ = fd_ >= 0;
  if (!unnamed_) {
    // A short name of our own, so that a target name near the length limit still leaves room.
    temp_ = folder + ".duzidu-XXXXXX";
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

// link(2) never replaces a file: an existing target is replaced in two steps, a link under a
// temporary name, then a rename over it. Signals wait meanwhile, so only SIGKILL or a power loss
// in between these two calls can leave that name behind.
bool FileReplacement::linkIntoPlace(int& code) {
  std::string self = "/proc/self/fd/" + std::to_string(fd_);
  auto linkAs = [&](const std::string& name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
  };
  if (linkAs(target_)) return true;
  code = errno;
  if (code != EEXIST) return false;
  SignalsBlocked blocked;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = temporaryName(folderOf(target_));
    if (!linkAs(temp)) {
      code = errno;
      if (code == EEXIST) continue;
      return false;
    }
    if (::rename(temp.c_str(), target_.c_str()) == 0) return true;
    code = errno;
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

bool FileReplacement::commit(std::string* error) {
  if (fd_ < 0) return fail(error, path_ + ": not open");
  int code = 0;
  bool written = ::fsync(fd_) == 0;
  if (!written) code = errno;
  // The unnamed file is named while it is still open: the descriptor is all that leads to it.
  if (written && unnamed_ && !linkIntoPlace(code)) written = false;
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && written && !unnamed_) {
    written = false;
    code = errno;
  }
  if (written && !unnamed_ && ::rename(temp_.c_str(), target_.c_str()) != 0) {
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
  unnamed_ = false;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
  if (registered_) unregisterTemp();
  registered_ = false;
}

}  // namespace duzidu
