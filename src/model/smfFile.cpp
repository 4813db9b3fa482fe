#include "model/smfFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"
#include "platform/failure.h"

namespace duzidu {

namespace {

std::string systemReason(const std::string& path) { return path + ": " + std::strerror(errno); }

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
  while (size) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(error, systemReason(path));
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    bool isDir = S_ISDIR(info.st_mode);
    ::close(fd);
    return fail(error, path + (isDir ? ": is a folder" : ": not a regular file"));
  }
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      std::string reason = n < 0 ? systemReason(path) : path + ": the file shrank while read";
      ::close(fd);
      return fail(error, reason);
    }
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return true;
}

bool loadSongFile(const std::string& path, Song& song, std::string* error) {
  std::vector<uint8_t> image;
  if (!readWholeFile(path, image, error)) {
    clearSong(song);
    return false;
  }
  if (readSmf(image.data(), image.size(), song) != 0) {
    clearSong(song);
    return fail(error, path + ": no MIDI events found");
  }
  sortEvents(song);
  if (retimeSong(song) != 0) {
    clearSong(song);
    return fail(error, path + ": no MIDI events found");
  }
  rebuildIndex(song);
  return true;
}

bool saveSongFile(const std::string& path, const Song& song, std::string* error) {
  std::vector<uint8_t> image;
  if (!writeSmf(song, image, error)) return false;

  // The temporary file lives beside the target so that the rename cannot cross file systems.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail(error, systemReason(path));
  struct stat info {};
  mode_t mode;
  if (::stat(path.c_str(), &info) == 0) {
    mode = info.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, image.data(), image.size()) && ::fsync(fd) == 0;
  std::string reason = ok ? std::string() : systemReason(path);
  if (::close(fd) != 0 && ok) {
    ok = false;
    reason = systemReason(path);
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    reason = systemReason(path);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return fail(error, reason);
  }
  return true;
}

}  // namespace duzidu
