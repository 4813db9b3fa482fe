#include "app/songRecovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "app/fileCommands.h"
#include "document/document.h"
#include "model/smfFile.h"
#include "model/song.h"
#include "platform/fileReplacement.h"
#include "platform/profile.h"

namespace duzidu {

namespace {

namespace fs = std::filesystem;

constexpr const char* pathSuffix = ".path";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The same song file under the same key however it was named (relative on the command line,
// absolute from the file dialog).
std::string absolutePath(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

uint64_t pathKey(const std::string& path) {
  uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a: stable between runs and builds
  for (unsigned char c : path) hash = (hash ^ c) * 0x100000001B3u;
  return hash;
}

bool modificationTime(const std::string& path, struct timespec& time) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return false;
  time = info.st_mtim;
  return true;
}

bool newer(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

void removeRecoveryFile(const std::string& recovery) {
  ::unlink(recovery.c_str());
  ::unlink((recovery + pathSuffix).c_str());
}

bool writeText(const std::string& path, const std::string& text) {
  FileReplacement file;
  return file.begin(path, nullptr) &&
         writeAll(file.fd(), reinterpret_cast<const uint8_t*>(text.data()), text.size()) &&
         file.commit(nullptr);
}

// The song path a recovery file belongs to (empty for the untitled song); false when the file
// that says so is missing.
bool songPathOf(const std::string& recovery, std::string& songPath) {
  std::ifstream in(recovery + pathSuffix, std::ios::binary);
  if (!in) return false;
  songPath.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Worth offering: newer than its song's file, or that file is gone (or never was).
bool offerable(const std::string& recovery, const std::string& songPath) {
  struct timespec saved {}, original {};
  if (!modificationTime(recovery, saved)) return false;
  // A recovery file as old as its song is offered too: file times are coarse (a few ms), so a
  // change written just after the song was saved can carry the song's own time.
  return songPath.empty() || !modificationTime(songPath, original) || !newer(original, saved);
}

// The newest offerable recovery file in the folder.
std::string newestRecovery(std::string& songPath) {
  std::string best;
  struct timespec bestTime {};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(recoveryFolder(), error)) {
    std::string recovery = entry.path().string();
    std::string owner;
    struct timespec time {};
    if (entry.path().extension() != ".mid" || !songPathOf(recovery, owner) ||
        !offerable(recovery, owner) || !modificationTime(recovery, time))
      continue;
    if (best.empty() || newer(time, bestTime)) {
      best = recovery;
      bestTime = time;
      songPath = owner;
    }
  }
  return best;
}

// "14:32" today, "2026-12-15 14:32" on another day.
std::string whenText(const std::string& recovery) {
  struct timespec saved {};
  modificationTime(recovery, saved);
  time_t now = std::time(nullptr);
  struct tm then {}, today {};
  ::localtime_r(&saved.tv_sec, &then);
  ::localtime_r(&now, &today);
  bool sameDay = then.tm_year == today.tm_year && then.tm_yday == today.tm_yday;
  char text[32];
  std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &then);
  return text;
}

}  // namespace

int autosaveSeconds() {
  int seconds = defaultAutosaveSeconds;
  readProfileInt(profileAppEditor, autosaveSecondsKey, seconds);
  return seconds < 0 ? 0 : seconds;
}

std::string recoveryFolder() {
  std::string state = environment("XDG_STATE_HOME");
  // XDG rules: a relative XDG_STATE_HOME is ignored.
  if (!state.empty() && state[0] == '/') return state + "/duzidu";
  std::string home = environment("HOME");
  return home.empty() ? std::string() : home + "/.local/state/duzidu";
}

std::string recoveryFileFor(const std::string& songPath, int number) {
  std::string folder = recoveryFolder();
  if (folder.empty()) return {};
  std::string name = "untitled";
  if (!songPath.empty()) {
    std::string absolute = absolutePath(songPath);
    // The song's own name, for whoever looks into the folder, shortened to leave room for the key.
    name = fs::path(absolute).filename().string().substr(0, 100);
    char key[24];
    std::snprintf(key, sizeof key, "-%016llx",
                  static_cast<unsigned long long>(pathKey(absolute)));
    name += key;
  }
  if (number > 0) name += "~" + std::to_string(number);
  return folder + "/" + name + ".mid";
}

bool writeRecovery(Document& doc) {
  if (!doc.modified || doc.song.eventCount == 0) return false;
  std::string recovery = recoveryFileFor(doc.fileName, doc.recoveryNumber);
  if (recovery.empty()) return false;
  std::error_code error;
  if (fs::create_directories(recoveryFolder(), error))
    fs::permissions(recoveryFolder(), fs::perms::owner_all, error);  // the user's songs only
  if (!doc.sessionRecovery.empty() && doc.sessionRecovery != recovery) dropRecovery(doc);
  if (!writeText(recovery + pathSuffix, doc.fileName.empty() ? "" : absolutePath(doc.fileName)) ||
      !saveSongFile(recovery, doc.song))
    return false;
  doc.sessionRecovery = recovery;
  return true;
}

void dropRecovery(Document& doc) {
  if (!doc.sessionRecovery.empty()) removeRecoveryFile(doc.sessionRecovery);
  doc.sessionRecovery.clear();
}

void recoverySaved(Document& doc, const std::string& path) {
  dropRecovery(doc);
  std::string recovery = recoveryFileFor(path);
  if (!recovery.empty()) removeRecoveryFile(recovery);
}

std::optional<RecoveryOffer> findRecovery(const std::string& commandLineFile) {
  RecoveryOffer offer;
  if (commandLineFile.empty()) {
    offer.recovery = newestRecovery(offer.songPath);
  } else {
    offer.recovery = recoveryFileFor(commandLineFile);
    if (offer.recovery.empty() || !songPathOf(offer.recovery, offer.songPath)) return std::nullopt;
  }
  if (offer.recovery.empty() || !offerable(offer.recovery, offer.songPath)) return std::nullopt;
  std::string name =
      offer.songPath.empty() ? untitledName : fs::path(offer.songPath).filename().string();
  offer.question = "Recover unsaved changes to " + name + " from " + whenText(offer.recovery) + "?";
  return offer;
}

EditResult recoverSong(Document& doc, const RecoveryOffer& offer) {
  EditResult loaded = loadSong(doc, offer.recovery);
  if (!loaded.isDone()) return loaded;
  doc.fileName = offer.songPath;
  markModified(doc);
  // From now on it is this session's: saving the song or discarding its changes removes it.
  doc.sessionRecovery = offer.recovery;
  return loaded;
}

}  // namespace duzidu
