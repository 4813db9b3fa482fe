#include "model/smfFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"

namespace duzidu {

namespace {

bool fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

std::string systemReason(const std::string& path, int code = errno) {
  return path + ": " + std::strerror(code);
}

// Why a path that exists cannot be read or replaced as a song file; empty for a regular file.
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
// and no half-written file is left behind when the user interrupts a save.
constexpr int cleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
char pendingTemp[PATH_MAX];
volatile sig_atomic_t pendingTempSet = 0;

extern "C" void removePendingTemp(int signal) {
  if (pendingTempSet) ::unlink(pendingTemp);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(signal, &standard, nullptr);
  ::raise(signal);  // delivered with the standard action once the handler returns
}

// Creates the temporary file and keeps it registered for removal until destroyed. Only signals
// whose standard action ends the process are taken over: a program that handles or ignores them
// itself is not ended by them in the middle of a save.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    fd_ = ::mkstemp(path_.data());
    if (fd_ >= 0 && path_.size() < sizeof pendingTemp) {
      std::memcpy(pendingTemp, path_.c_str(), path_.size() + 1);
      pendingTempSet = 1;
      for (size_t i = 0; i < std::size(cleanupSignals); ++i) {
        struct sigaction handler {};
        handler.sa_handler = removePendingTemp;
        sigemptyset(&handler.sa_mask);
        ::sigaction(cleanupSignals[i], nullptr, &saved_[i]);
        installed_[i] = !(saved_[i].sa_flags & SA_SIGINFO) && saved_[i].sa_handler == SIG_DFL &&
                        ::sigaction(cleanupSignals[i], &handler, nullptr) == 0;
      }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    pendingTempSet = 0;
    for (size_t i = 0; i < std::size(cleanupSignals); ++i)
      if (installed_[i]) ::sigaction(cleanupSignals[i], &saved_[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  // Closes the descriptor; false, with errno set, when the last writes failed.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }
  // The file has been renamed into place: it is no longer ours to remove.
  void keep() { kept_ = true; }

 private:
  std::string path_;
  int fd_ = -1;
  bool kept_ = false;
  struct sigaction saved_[std::size(cleanupSignals)] = {};
  bool installed_[std::size(cleanupSignals)] = {};
};

}  // namespace

bool FileImage::open(const std::string& path, std::string* error) {
  close();
  // Not blocking: opening a FIFO would otherwise wait for a writer forever.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return fail(error, systemReason(path));
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    std::string reason = systemReason(path);
    ::close(fd);
    return fail(error, reason);
  }
  const char* notRegular = notRegularReason(info.st_mode);
  if (*notRegular) {
    ::close(fd);
    return fail(error, path + notRegular);
  }
  if (static_cast<uint64_t>(info.st_size) > maxSongFileSize) {
    ::close(fd);
    return fail(error, path + ": larger than 4 GiB, too large for a MIDI file");
  }
  size_t size = static_cast<size_t>(info.st_size);
  if (size > 0) {
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (map == MAP_FAILED) {
      std::string reason = systemReason(path);
      ::close(fd);
      return fail(error, reason);
    }
    data_ = static_cast<const uint8_t*>(map);
    size_ = size;
  }
  ::close(fd);
  return true;
}

void FileImage::close() {
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

bool readSongImage(const uint8_t* image, size_t size, const std::string& path, Song& song,
                   std::string* error) {
  if (readSmf(image, size, song) != 0) {
    clearSong(song);
    return fail(error, path + ": no MIDI events found");
  }
  for (const Event* e = song.firstEvent; e; e = e->next) {
    if (e->tick > lastSongTick) {
      std::string reason = path + ": track " + std::to_string(e->track) + " has an event at tick " +
                           std::to_string(e->tick) + ", beyond the last tick a song can hold (" +
                           std::to_string(lastSongTick) + ")";
      clearSong(song);
      return fail(error, reason);
    }
  }
  sortEvents(song);
  if (retimeSong(song) != 0) {
    clearSong(song);
    return fail(error, path + ": no MIDI events found");
  }
  rebuildIndex(song);
  return true;
}

bool loadSongFile(const std::string& path, Song& song, std::string* error) {
  FileImage image;
  if (!image.open(path, error)) {
    clearSong(song);
    return false;
  }
  return readSongImage(image.data(), image.size(), path, song, error);
}

bool saveSongFile(const std::string& path, const Song& song, std::string* error) {
  std::string target;
  struct stat info {};
  bool exists = false;
  if (!resolveTarget(path, target, info, exists, error)) return false;
  std::vector<uint8_t> image;
  if (!writeSmf(song, image, error)) return false;

  // In the target's own folder, so that the rename cannot cross file systems; a short name of
  // our own, so that a target name near the length limit still leaves room for it.
  TempFile temp(target.substr(0, target.rfind('/') + 1) + ".duzidu-XXXXXX");
  if (temp.fd() < 0) return fail(error, systemReason(path));
  mode_t mode;
  if (exists) {
    mode = info.st_mode & 07777;
    // Owner first: changing it may clear the set-id bits that the mode then restores. Not being
    // allowed to give the file away (or to a group we are not in) is no reason to fail.
    if (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) {
      [[maybe_unused]] bool kept = ::fchown(temp.fd(), info.st_uid, info.st_gid) == 0 ||
                                   ::fchown(temp.fd(), static_cast<uid_t>(-1), info.st_gid) == 0;
    }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(temp.fd(), mode) != 0 || !writeAll(temp.fd(), image.data(), image.size()) ||
      ::fsync(temp.fd()) != 0 || !temp.close())
    return fail(error, systemReason(path));
  if (::rename(temp.path().c_str(), target.c_str()) != 0) return fail(error, systemReason(path));
  temp.keep();
  return true;
}

}  // namespace duzidu
