// The external player: Play hands the song from the start tick on to another program in a
// temporary MIDI file, Stop ends that program, and the Control Line's timer estimates the play
// position from the elapsed time and notices when the program has ended.
//
// Window thread only. The start-up calls loadExternalPlayerSettings and initTempFilePath; the
// transport calls startExternalPlayer / killExternalPlayer when `useExtPlayer` is set; the Control
// Line's timer calls followExternalPlayer while playing; the shut-down calls
// saveExternalPlayerSettings and removeTempFile (playback/tempFile.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "model/song.h"

namespace duzidu {

// Settings, kept in the profile under "ZQMIDI" (`useExtPlayer` lives with the transport).
extern std::string extPlayerName;   // "ExtPlayerName": the program, searched in PATH without a '/'
extern std::string extPlayerParms;  // "ExtPlayerParms": argument text before the file name
extern bool extPlayerHide;   // "ExtPlayerHide": kept for the dialog; a program here has no window
extern bool extPlayerDebug;  // "ExtPlayerDebug": the player writes to our terminal, else to nothing
extern int
    extPlayerAdjust;  // "ExtPlayerAdjust": ms taken off the elapsed time; below 0 counts as 0

// Longest player name, parameter text, and argument text (parameters, a blank and the file).
inline constexpr size_t extPlayerTextLimit = 259;

// Reads the six "ZQMIDI" keys (UseExtPlayer included); an absent key keeps the current value, and
// texts are cut to extPlayerTextLimit. Part of the start-up's loadSettings.
void loadExternalPlayerSettings();
// Writes the six keys, numbers as decimal text. Part of the shut-down's saveSettings (which also
// calls removeTempFile from playback/tempFile.h).
void saveExternalPlayerSettings();

// Player state.
extern pid_t extPlayerPid;      // the running player (leader of its own session), 0 when none
extern uint32_t extStartMs;     // song time at which the player started
extern uint32_t extStartClock;  // externalPlayerClock() when the player started
// The last player failed to start or ended by itself with an error (both reported); cleared by
// the next start.
extern bool extPlayerFailed;

// Milliseconds of a monotonic clock (wrapping at 2^32). Tests install a clock of their own; null
// puts back the real one.
void setExternalPlayerClock(std::function<uint32_t()> clock);
uint32_t externalPlayerClock();

// The song the player gets: `song`'s format, division and tracks, with every unmuted event from
// `startTick` on moved so that `startTick` is tick 0, and before it only the state a player
// needs: controllers, programs, pressure, pitch bend and SysEx at tick 0, Tempo and MIDI Port
// metas at tick 0. Notes, polyphonic pressure and other metas before it are left out. `out` is
// cleared first. false when nothing lies at or after `startTick` (then nothing is to be played).
bool buildExternalSong(const Song& song, uint32_t startTick, Song& out);

// Writes playedSong from the tick into tempFilePath and starts extPlayerName on it:
// the words of extPlayerParms (split as a shell would, never through one) and then the file as
// the last argument, in a session of its own, with our environment. Sets extPlayerPid,
// extStartMs (tickToMs of the tick) and extStartClock. false when a player is already running,
// when nothing is to be played (silently), when the file cannot be written (message 406) or when
// the player cannot be started, its parameters have an open quote or the argument text is longer
// than extPlayerTextLimit (message 405, with the reason). Without extPlayerDebug the player's
// standard error is kept for the report of a failure.
bool startExternalPlayer(uint32_t startTick);

// Ends the player's whole process group (a wrapper script's children too): SIGTERM, then SIGKILL
// after a short grace; reaps the player. extPlayerPid <- 0.
void killExternalPlayer();

// true while the player runs; reaps it (extPlayerPid <- 0) once it has ended.
bool externalPlayerAlive();

// The Control Line timer's step while the external player plays: playCursor <- the event at
// extStartMs plus the elapsed time less the adjustment; when the player has ended, sets
// endReached and clears playing, and reports an end with an error status or by a signal (message
// 407: the status and the last line of its standard error).
void followExternalPlayer();

// Ends a running player and puts the settings and state back to their defaults (tests).
void resetExternalPlayer();

}  // namespace duzidu
