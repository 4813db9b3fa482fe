#include "playback/tempFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace duzidu {

std::string tempFileFolder() {
  for (const char* name : {"TMP", "TEMP", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "/tmp";
}

void TempFile::initTempFilePath() {
  std::string folder = tempFileFolder();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder == "/") folder.clear();
  char name[32];
  std::snprintf(name, sizeof name, "/ZQME%lx.MID", static_cast<unsigned long>(::getpid()));
  tempFilePath = folder + name;
}

namespace {

int createExclusive(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// The name is predictable and the folder may be shared, so the file is always created anew
// (O_EXCL never opens an existing file or follows a link). Only a regular file we own is ours to
// replace; a link or another user's file planted there is left alone and the write fails.
int createTempFile(const std::string& path) {
  int fd = createExclusive(path);
  if (fd >= 0 || errno != EEXIST) return fd;
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
    return -1;
  if (::unlink(path.c_str()) != 0) return -1;
  return createExclusive(path);
}

bool writeAll(int fd, const uint8_t* p, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, p, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool TempFile::writeTempFile(const std::vector<uint8_t>& bytes) {
  if (tempFilePath.empty()) return false;
  int fd = createTempFile(tempFilePath);
  if (fd < 0) return false;
  tempFileWritten = true;
  bool ok = writeAll(fd, bytes.data(), bytes.size());
  // A failed close can mean the data never reached the disk.
  if (::close(fd) != 0) ok = false;
  return ok;
}

void TempFile::removeTempFile() {
  if (!tempFileWritten) return;
  ::unlink(tempFilePath.c_str());
  tempFileWritten = false;
}

}  // namespace duzidu
