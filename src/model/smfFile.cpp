#include "model/smfFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "model/smfReader.h"
#include "model/smfWriter.h"
#include "model/timing.h"
#include "platform/failure.h"
#include "platform/fileReplacement.h"

namespace duzidu {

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
  FileReplacement file;
  if (!file.begin(path, error)) return false;
  std::vector<uint8_t> image;
  if (!writeSmf(song, image, error)) return false;
  if (!writeAll(file.fd(), image.data(), image.size())) return fail(error, systemReason(path));
  return file.commit(error);
}

}  // namespace duzidu
