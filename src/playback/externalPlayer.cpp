#include "playback/externalPlayer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "model/smfWriter.h"
#include "model/timing.h"
#include "platform/profile.h"
#include "platform/viewHooks.h"
#include "playback/argumentSplit.h"

extern char** environ;

namespace duzidu {

namespace {

// The error box's text for a player that ended with `status`, before the last line of its
// standard error; empty for a clean end.
std::string endText(int status) {
  std::string text;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    text = "The external player ended with status " + std::to_string(WEXITSTATUS(status)) + ".";
  else if (WIFSIGNALED(status))
    text = "The external player was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ").";
  return text;
}

// How long a player gets to end after SIGTERM before its group is killed.
constexpr auto killGrace = std::chrono::milliseconds(500);

void readText(const char* key, std::string& value) {
  if (profile().read(profileAppMidi, key, value) && value.size() > extPlayerTextLimit)
    value.resize(extPlayerTextLimit);
}

void readFlag(const char* key, bool& value) {
  int number = value;
  if (readProfileInt(profileAppMidi, key, number)) value = number != 0;
}

void closeDescriptor(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Reaps the player without waiting; true once it is gone (ended, or not our child any more, which
// leaves `status` 0).
bool reapPlayer(pid_t pid, int& status) {
  status = 0;
  for (;;) {
    pid_t result = ::waitpid(pid, &status, WNOHANG);
    if (result == 0) return false;
    if (result < 0 && errno == EINTR) continue;
    if (result < 0) status = 0;
    return true;
  }
}

}  // namespace

// The last non-empty line the player wrote to its standard error, at most 200 characters.
std::string ExternalPlayer::lastErrorLine() const {
  if (playerErrors_ < 0) return {};
  char tail[4096];
  off_t size = ::lseek(playerErrors_, 0, SEEK_END);
  if (size <= 0) return {};
  off_t from = size > static_cast<off_t>(sizeof tail) ? size - static_cast<off_t>(sizeof tail) : 0;
  ssize_t got = ::pread(playerErrors_, tail, sizeof tail, from);
  if (got <= 0) return {};
  std::string text(tail, static_cast<size_t>(got));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  size_t start = text.rfind('\n');
  text = start == std::string::npos ? text : text.substr(start + 1);
  if (text.size() > 200) text.resize(200);
  return text;
}

void ExternalPlayer::closeErrors() { closeDescriptor(playerErrors_); }

// posix_spawn in place of a shell: the player gets exactly these words. 0 or the error number.
int ExternalPlayer::spawn(const std::vector<std::string>& words, pid_t& pid) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(extPlayerName.c_str()));
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  if (int rc = posix_spawnattr_init(&attr)) return rc;
  if (int rc = posix_spawn_file_actions_init(&actions)) {
    posix_spawnattr_destroy(&attr);
    return rc;
  }
  // A session of its own, so Stop can end its whole process group and our terminal's Ctrl-C does
  // not reach it; signals as a freshly started program expects them, whatever we block or ignore.
  sigset_t noSignals, allSignals;
  sigemptyset(&noSignals);
  sigfillset(&allSignals);
  sigdelset(&allSignals, SIGKILL);
  sigdelset(&allSignals, SIGSTOP);
  int rc = posix_spawnattr_setflags(
      &attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&attr, &noSignals);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr, &allSignals);
  if (rc == 0 && !extPlayerDebug) {
    rc = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (rc == 0) rc = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    playerErrors_ = memfd_create("duzidu-player-stderr", MFD_CLOEXEC);
    if (rc == 0)
      rc = playerErrors_ >= 0 ? posix_spawn_file_actions_adddup2(&actions, playerErrors_, 2)
                              : posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  // Our MIDI, window and file descriptors are none of the player's business.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (rc == 0)
    rc = posix_spawnp(&pid, extPlayerName.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) closeErrors();
  return rc;
}

ExternalPlayer::~ExternalPlayer() {
  kill();
  closeErrors();
}

void ExternalPlayer::loadSettings(bool& useExtPlayer) {
  readFlag("UseExtPlayer", useExtPlayer);
  readText("ExtPlayerName", extPlayerName);
  readText("ExtPlayerParms", extPlayerParms);
  readFlag("ExtPlayerHide", extPlayerHide);
  readFlag("ExtPlayerDebug", extPlayerDebug);
  readProfileInt(profileAppMidi, "ExtPlayerAdjust", extPlayerAdjust);
}

void ExternalPlayer::saveSettings(bool useExtPlayer) const {
  writeProfileInt(profileAppMidi, "UseExtPlayer", useExtPlayer ? 1 : 0);
  profile().write(profileAppMidi, "ExtPlayerName", extPlayerName);
  profile().write(profileAppMidi, "ExtPlayerParms", extPlayerParms);
  writeProfileInt(profileAppMidi, "ExtPlayerHide", extPlayerHide ? 1 : 0);
  writeProfileInt(profileAppMidi, "ExtPlayerDebug", extPlayerDebug ? 1 : 0);
  writeProfileInt(profileAppMidi, "ExtPlayerAdjust", extPlayerAdjust);
}

uint32_t ExternalPlayer::clock() const {
  if (playerClock_) return playerClock_();
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool buildExternalSong(const Song& song, uint32_t startTick, Song& out) {
  clearSong(out);
  out.format = song.format;
  out.division = song.division;
  insertTracks(out, 0, song.trackCount);
  bool fromStart = false;
  for (const Event* e = song.firstEvent; e; e = e->next()) {
    if (e->track >= 0 && e->track < static_cast<int>(song.tracks.size()) &&
        song.tracks[static_cast<size_t>(e->track)].muted)
      continue;
    bool taken = e->status == statusMeta ? e->metaType == metaPort || e->metaType == metaTempo
                                         : e->status >= 0xB0 || e->tick >= startTick;
    if (!taken) continue;
    if (e->tick >= startTick) fromStart = true;
    Event* copy = makeEvent(e->tick >= startTick ? e->tick - startTick : 0, e->track, e->status,
                            e->metaType, e->data(), e->length);
    appendEvent(out, copy);
  }
  return fromStart;
}

bool ExternalPlayer::start(const Song& song, uint32_t startTick, ExternalPlayerFailure& failure) {
  failure = {};
  if (extPlayerPid != 0 || song.eventCount == 0) return false;
  extPlayerFailed = false;

  std::vector<uint8_t> image;
  {
    Song playerSong;
    if (!buildExternalSong(song, startTick, playerSong)) return false;
    if (!writeSmf(playerSong, image)) return false;
  }
  if (image.empty()) return false;
  // The start-up fixes the path; a caller that skipped it (a command-line run) still gets one.
  if (tempFile.tempFilePath.empty()) tempFile.initTempFilePath();
  if (!tempFile.writeTempFile(image)) {
    failure = {msgTempFileFailed, messageText(msgTempFileFailed)};
    return false;
  }

  // The argument text as the player's dialog shows it, and its limit: parameters, a blank, the
  // file.
  const std::string& path = tempFile.tempFilePath;
  std::string argumentText = extPlayerParms;
  if (!argumentText.empty()) argumentText += ' ';
  argumentText += path;
  std::vector<std::string> words;
  pid_t pid = 0;
  std::string reason;
  if (argumentText.size() > extPlayerTextLimit)
    reason = "The arguments are longer than " + std::to_string(extPlayerTextLimit) + " characters.";
  else if (!splitArguments(extPlayerParms, words))
    reason = "The arguments have an open quote.";
  else if (extPlayerName.empty())
    reason = "No player program is set.";
  else {
    words.push_back(path);
    closeErrors();
    if (int rc = spawn(words, pid)) reason = extPlayerName + ": " + std::strerror(rc);
  }
  if (!reason.empty()) {
    extPlayerFailed = true;
    failure = {msgExtPlayerFailed, std::string(messageText(msgExtPlayerFailed)) + "\n" + reason};
    return false;
  }
  extPlayerPid = pid;
  extStartMs = tickToMs(song, startTick);
  extStartClock = clock();
  return true;
}

void ExternalPlayer::kill() {
  const pid_t pid = extPlayerPid;
  if (pid == 0) return;
  extPlayerPid = 0;
  // The player leads its own process group, and the group's id stays taken while any member
  // lives, so signalling -pid reaches only the player and what it started.
  ::kill(-pid, SIGTERM);
  closeErrors();
  bool reaped = false;
  int status;
  const auto deadline = std::chrono::steady_clock::now() + killGrace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!reaped) reaped = reapPlayer(pid, status);
    if (reaped && ::kill(-pid, 0) != 0 && errno == ESRCH) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(-pid, SIGKILL);
  if (!reaped) {
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

bool ExternalPlayer::alive() {
  if (extPlayerPid == 0) return false;
  if (!reapPlayer(extPlayerPid, endStatus_)) return true;
  extPlayerPid = 0;
  return false;
}

ExternalPlayerFailure ExternalPlayer::endFailure() {
  ExternalPlayerFailure failure;
  std::string text = endText(endStatus_);
  if (!text.empty()) {
    std::string line = lastErrorLine();
    if (!line.empty()) text += "\n" + line;
    extPlayerFailed = true;
    failure = {msgExtPlayerExited, text};
  }
  closeErrors();
  return failure;
}

void ExternalPlayer::reset() {
  kill();
  tempFile.removeTempFile();
  tempFile.tempFilePath.clear();
  extPlayerName.clear();
  extPlayerParms.clear();
  extPlayerHide = false;
  extPlayerDebug = false;
  extPlayerAdjust = 0;
  extStartMs = 0;
  extStartClock = 0;
  extPlayerFailed = false;
  endStatus_ = 0;
  closeErrors();
  playerClock_ = nullptr;
}

}  // namespace duzidu
