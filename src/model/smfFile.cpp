#include "model/smfFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <new>
#include <vector>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/textEncoding.h"
#include "model/timing.h"
#include "platform/failure.h"
#include "platform/fileReplacement.h"

namespace duzidu {

// A mapped file that another program cuts short (saving over it in place, say) would raise
// SIGBUS on the pages past its new end and end the program. While an image is mapped, the
// handler maps a page of zeros there instead and notes it; the load then fails with a message.
struct GuardedRange {
  const uint8_t* volatile begin = nullptr;
  volatile size_t size = 0;
  volatile sig_atomic_t changed = 0;
};

namespace {

GuardedRange guarded[4];
int guardedCount = 0;  // images open; the handler is ours while it is above 0
struct sigaction previousBusAction;
uintptr_t pageSize = 4096;

extern "C" void onBusError(int signal, siginfo_t* info, void* context) {
  auto* address = static_cast<const uint8_t*>(info->si_addr);
  for (GuardedRange& range : guarded) {
    const uint8_t* begin = range.begin;
    if (!begin || address < begin || address >= begin + range.size) continue;
    void* page = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(address) & ~(pageSize - 1));
    if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_FIXED | MAP_ANONYMOUS, -1, 0) !=
        MAP_FAILED) {
      range.changed = 1;
      return;  // the read is retried and finds zeros
    }
  }
  // Not one of ours: what would have happened without us.
  if (previousBusAction.sa_flags & SA_SIGINFO) {
    previousBusAction.sa_sigaction(signal, info, context);
  } else if (previousBusAction.sa_handler != SIG_DFL && previousBusAction.sa_handler != SIG_IGN) {
    previousBusAction.sa_handler(signal);
  } else {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(signal, &standard, nullptr);  // the fault repeats and ends the program
  }
}

GuardedRange* guard(const uint8_t* data, size_t size) {
  for (GuardedRange& range : guarded) {
    if (range.begin) continue;
    range.changed = 0;
    range.size = size;
    range.begin = data;
    if (guardedCount++ == 0) {
      pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
      struct sigaction handler {};
      handler.sa_sigaction = onBusError;
      handler.sa_flags = SA_SIGINFO | SA_NODEFER;
      sigemptyset(&handler.sa_mask);
      ::sigaction(SIGBUS, &handler, &previousBusAction);
    }
    return &range;
  }
  return nullptr;  // more images open at once than we watch: this one is not guarded
}

void unguard(GuardedRange* range) {
  if (!range) return;
  range->begin = nullptr;
  if (--guardedCount == 0) ::sigaction(SIGBUS, &previousBusAction, nullptr);
}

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
    guard_ = guard(data_, size_);
  }
  ::close(fd);
  return true;
}

void FileImage::close() {
  unguard(guard_);
  guard_ = nullptr;
  if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
  data_ = nullptr;
  size_ = 0;
}

bool FileImage::changed() const { return guard_ && guard_->changed; }

namespace {

bool readSongBytesOrThrow(const uint8_t* bytes, size_t size, const std::string& path, Song& song,
                          std::string* error) {
  if (readSmf(bytes, size, song) != 0) {
    // Without a header and without events the file is most likely something else altogether.
    bool noHeader = (song.warnings & MissingHeader) != 0;
    clearSong(song);
    if (size == 0) return fail(error, path + ": the file is empty");
    return fail(error, path + (noHeader ? ": not a Standard MIDI File (no MThd header)"
                                        : ": no MIDI events found"));
  }
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->tick > lastSongTick) {
      std::string reason = path + ": track " + std::to_string(e->track) + " has an event at tick " +
                           std::to_string(e->tick) + ", beyond the last tick a song can hold (" +
                           std::to_string(lastSongTick) + ")";
      clearSong(song);
      return fail(error, reason);
    }
  }
  // An End of Track past the last tick only held silence.
  for (TrackEntry& entry : song.tracks) entry.endTick = std::min(entry.endTick, lastSongTick);
  sortEvents(song);
  if (retimeSong(song) != 0) {
    clearSong(song);
    return fail(error, path + ": no MIDI events found");
  }
  rebuildIndex(song);
  storeDetectedEncoding(song);
  return true;
}

}  // namespace

bool readSongBytes(const uint8_t* bytes, size_t size, const std::string& path, Song& song,
                   std::string* error) {
  try {
    return readSongBytesOrThrow(bytes, size, path, song, error);
  } catch (const std::bad_alloc&) {
    // Never half a song: what was read goes, and the memory with it.
    clearSong(song);
    return fail(error, "Not enough memory for the events of " + path + ".");
  }
}

bool readSongImage(const FileImage& image, const std::string& path, Song& song,
                   std::string* error) {
  bool read = readSongBytes(image.data(), image.size(), path, song, error);
  if (image.changed()) {
    clearSong(song);
    return fail(error, path + ": the file was cut short while it was being read");
  }
  return read;
}

bool loadSongFile(const std::string& path, Song& song, std::string* error) {
  FileImage image;
  if (!image.open(path, error)) {
    clearSong(song);
    return false;
  }
  return readSongImage(image, path, song, error);
}

namespace {

// The temporary file's own pages, mapped for the writer: the image goes straight into the page
// cache, each byte written once, with no buffer to fill first and copy after. Where the file
// system cannot reserve the blocks beforehand, the image is built in memory and written.
class FileOutput {
 public:
  FileOutput(int fd, const std::string& path) : fd_(fd), path_(path) {}
  ~FileOutput() {
    if (mapped_) ::munmap(mapped_, size_);
  }
  FileOutput(const FileOutput&) = delete;
  FileOutput& operator=(const FileOutput&) = delete;

  uint8_t* place(size_t size, std::string* error) {
    size_ = size;
    // Reserving the blocks first makes a full disk fail here, not as SIGBUS on a mapped page.
    if (::fallocate(fd_, 0, 0, static_cast<off_t>(size)) == 0) {
      void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
      if (map != MAP_FAILED) {
        mapped_ = static_cast<uint8_t*>(map);
        // All pages in one call rather than one fault each as the writer comes to them; a kernel
        // without it leaves them to the faults.
        ::madvise(map, size, MADV_POPULATE_WRITE);
        return mapped_;
      }
      if (::ftruncate(fd_, 0) != 0) {
        fail(error, systemReason(path_));
        return nullptr;
      }
    } else if (errno != EOPNOTSUPP && errno != ENOSYS) {
      fail(error, systemReason(path_));
      return nullptr;
    }
    buffer_.resize(size);
    return buffer_.data();
  }

  // The mapped pages reach the disk with the file's flush; a buffer is written now.
  bool finish(std::string* error) {
    if (mapped_) {
      ::munmap(mapped_, size_);
      mapped_ = nullptr;
      return true;
    }
    if (!writeAll(fd_, buffer_.data(), buffer_.size())) return fail(error, systemReason(path_));
    return true;
  }

 private:
  int fd_;
  const std::string& path_;
  size_t size_ = 0;
  uint8_t* mapped_ = nullptr;
  std::vector<uint8_t> buffer_;
};

}  // namespace

bool saveSongFile(const std::string& path, const Song& song, std::string* error) {
  FileReplacement file;
  if (!file.begin(path, error)) return false;
  FileOutput output(file.fd(), path);
  auto place = [&output](size_t size, std::string* reason) { return output.place(size, reason); };
  try {
    if (!writeSmf(song, place, error) || !output.finish(error)) return false;
  } catch (const std::bad_alloc&) {
    return fail(error, "Not enough memory for the file image of " + path + ".");
  }
  return file.commit(error);
}

}  // namespace duzidu
