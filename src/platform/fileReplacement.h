// Saving a file so that a failure, a full disk or an interrupted process never leaves a damaged
// file in place of a good one: the bytes go to a temporary file beside the target, which replaces
// the target only once all of them are on disk. The temporary file has no name (O_TMPFILE) where
// the file system allows, so not even SIGKILL leaves it behind; elsewhere it is a named
// ".duzidu-XXXXXX" that the common ending signals remove.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

namespace duzidu {

// "path: reason" for a failed system call.
std::string systemReason(const std::string& path, int code = errno);

// Why a path that exists cannot be read or replaced as a file of ours; empty for a regular file.
const char* notRegularReason(mode_t mode);

// Writes all of `bytes`, retrying after interruptions; false with errno set on failure.
bool writeAll(int fd, const uint8_t* bytes, size_t size);

// false makes every later FileReplacement use the named temporary file, as on a file system
// without unnamed ones (tests of that way).
void useUnnamedTemporaries(bool use);

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();  // an uncommitted temporary file is removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the temporary file for `path`. A symbolic link is followed: the file it leads to is
  // replaced and the link stays. A target that exists but is not a regular file (a folder, FIFO
  // or device) is refused, and so is one the user may not write ("keep.mid is read-only"; a file
  // no one may write also for the superuser) or in a folder the user may not write in (the
  // message names the folder). The replaced file's mode is kept, and its owner and group where
  // the system allows. Until commit or abandon, SIGINT, SIGTERM and SIGHUP remove a named
  // temporary file before they end the process. False, with the reason in `error`, when nothing
  // can be written.
  bool begin(const std::string& path, std::string* error);
  // The temporary file, open for writing; -1 before begin.
  int fd() const { return fd_; }
  // Flushes and closes the temporary file and links or renames it over the target. False, with the reason
  // in `error` and the target as it was, on any failure.
  bool commit(std::string* error);
  // Drops the temporary file; the target stays as it was.
  void abandon();

 private:
  bool linkIntoPlace(int& code);

  std::string path_;    // as the caller named it, for messages
  std::string target_;  // the file to replace
  std::string temp_;  // the named temporary file; empty while unnamed
  int fd_ = -1;
  bool unnamed_ = false;
  bool registered_ = false;  // the signal handlers know about temp_
};

}  // namespace duzidu
