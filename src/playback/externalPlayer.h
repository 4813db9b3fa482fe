// The external player: Play hands the song from the start tick on to another program in a
// temporary MIDI file, Stop ends that program, and the Control Line's timer estimates the play
// position from the elapsed time and notices when the program has ended.
//
// Window thread only. The player (playback/player.h) owns one and starts and stops it when
// `useExtPlayer` is set; the start-up calls loadSettings and the temporary file's
// initTempFilePath; the shut-down calls saveSettings and the file's removeTempFile.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/song.h"
#include "playback/tempFile.h"

namespace duzidu {

// Longest player name, parameter text, and argument text (parameters, a blank and the file).
inline constexpr size_t extPlayerTextLimit = 259;

// The song the player gets: `song`'s format, division and tracks, with every unmuted event from
// `startTick` on moved so that `startTick` is tick 0, and before it only the state a player
// needs: controllers, programs, pressure, pitch bend and SysEx at tick 0, Tempo and MIDI Port
// metas at tick 0. Notes, polyphonic pressure and other metas before it are left out. `out` is
// cleared first. false when nothing lies at or after `startTick` (then nothing is to be played).
bool buildExternalSong(const Song& song, uint32_t startTick, Song& out);

// Why the player failed: the message to show (405, 406 or 407) and its whole text.
struct ExternalPlayerFailure {
  int messageId = 0;
  std::string text;
};

class ExternalPlayer {
 public:
  ExternalPlayer() = default;
  ~ExternalPlayer();
  ExternalPlayer(const ExternalPlayer&) = delete;
  ExternalPlayer& operator=(const ExternalPlayer&) = delete;

  // Settings, kept in the profile under "ZQMIDI" with "UseExtPlayer" (which the player keeps).
  std::string extPlayerName;   // "ExtPlayerName": the program, searched in PATH without a '/'
  std::string extPlayerParms;  // "ExtPlayerParms": argument text before the file name
  bool extPlayerHide = false;  // "ExtPlayerHide": kept for the dialog; a program here has no window
  bool extPlayerDebug = false;  // "ExtPlayerDebug": the player writes to our terminal, else nowhere
  int extPlayerAdjust = 0;  // "ExtPlayerAdjust": ms taken off the elapsed time; below 0 counts as 0

  // Reads the six "ZQMIDI" keys; an absent key keeps the current value, and texts are cut to
  // extPlayerTextLimit. Part of the start-up's loadSettings.
  void loadSettings(bool& useExtPlayer);
  // Writes the six keys, numbers as decimal text. Part of the shut-down's saveSettings.
  void saveSettings(bool useExtPlayer) const;

  // State.
  pid_t extPlayerPid = 0;      // the running player (leader of its own session), 0 when none
  uint32_t extStartMs = 0;     // song time at which the player started
  uint32_t extStartClock = 0;  // clock() when the player started
  // The last player failed to start or ended by itself with an error; cleared by the next start.
  bool extPlayerFailed = false;
  TempFile tempFile;

  // Milliseconds of a monotonic clock (wrapping at 2^32). Tests install a clock of their own;
  // null puts back the real one.
  void setClock(std::function<uint32_t()> clock) { playerClock_ = std::move(clock); }
  uint32_t clock() const;

  // Writes the song from the tick into the temporary file and starts extPlayerName on it: the
  // words of extPlayerParms (split as a shell would, never through one) and then the file as the
  // last argument, in a session of its own, with our environment. Sets extPlayerPid, extStartMs
  // (tickToMs of the tick) and extStartClock. false when a player is already running, when
  // nothing is to be played (silently, messageId 0), when the file cannot be written (message
  // 406) or when the player cannot be started, its parameters have an open quote or the argument
  // text is longer than extPlayerTextLimit (message 405, with the reason). Without
  // extPlayerDebug the player's standard error is kept for the report of a failure.
  bool start(const Song& song, uint32_t startTick, ExternalPlayerFailure& failure);
  // Ends the player's whole process group (a wrapper script's children too): SIGTERM, then
  // SIGKILL after a short grace; reaps the player. extPlayerPid <- 0.
  void kill();
  // true while the player runs; reaps it (extPlayerPid <- 0) once it has ended.
  bool alive();
  // After alive() found the player ended: message 407 with the status and the last line of its
  // standard error for an end with an error status or by a signal (and extPlayerFailed set);
  // messageId 0 for a clean end.
  ExternalPlayerFailure endFailure();

  // Ends a running player and puts the settings and state back to their defaults (tests).
  void reset();

 private:
  int spawn(const std::vector<std::string>& words, pid_t& pid);
  void closeErrors();
  std::string lastErrorLine() const;

  std::function<uint32_t()> playerClock_;
  // The running player's standard error, kept in memory so a failure can quote its last line;
  // -1 when it writes to our terminal (or nowhere).
  int playerErrors_ = -1;
  // How the last player reaped by alive() ended (a waitpid status).
  int endStatus_ = 0;
};

}  // namespace duzidu
