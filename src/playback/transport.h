// The player flags, starting and stopping playback, and the menu items that follow them.
#pragma once

#include <atomic>
#include <cstdint>

#include "model/song.h"

namespace duzidu {

// Words shared with the playback thread.
extern std::atomic<bool> playing;
extern std::atomic<bool> endReached;
extern std::atomic<uint32_t> playerThread;  // id of the running playback thread, 0 when none
extern std::atomic<Event*> playCursor;      // null or an event of playedSong
// The song the last startPlayback was given: the one the thread or the external player plays.
extern Song* playedSong;
// The port whose output was lost during playback (its server went away), -1 when none; the
// reason is a static text. Set by the playback thread, which then ends.
extern std::atomic<int> lostOutputPort;
extern std::atomic<const char*> lostOutputReason;

// Window thread only.
extern bool resumePending;  // stopped for a change or a cursor move; restart when it is done
extern bool followJump;     // the Control Line itself moves the cursor: no Follow stop
extern bool rtmidiReady;
extern bool useExtPlayer;
extern bool extSettingsOpen;

// What actually plays. The default plays nothing and reports success, so the transport's state
// runs through its cycle without any output.
struct PlaybackEngine {
  virtual ~PlaybackEngine() = default;
  // Starts the external player at the tick; false when it failed (already reported).
  virtual bool startExternal(uint32_t /*startTick*/) { return true; }
  virtual void stopExternal() {}
  // Starts the playback thread at the real time; it stores its id in playerThread and clears
  // it when it ends. false when no thread could be created.
  virtual bool startThread(uint32_t /*startMs*/) { return true; }
  // Returns once no playback thread runs (also one that is still in its end step).
  virtual void waitForThread();
};
// Installs the engine (not owned); null installs the silent default.
void setPlaybackEngine(PlaybackEngine* engine);

void startPlayback(Song& song, uint32_t startTick);
// Stops the running engine and waits for the playback thread to end, also for a thread that
// is in its end step after `playing` was cleared.
void stopPlayback();
// Joins a playback thread that ended by itself (or waits for one in its end step).
void waitForPlaybackThread();
// External player follows the player flags.
void updatePlayerMenuItems();
// After playback ended for a lost output: says which and why (message 408: "PORT: The JACK
// server stopped: playback ended.") and returns true, once; false when no output was lost.
bool reportLostOutput();

// A removed event must not stay the play cursor: playback resumes at the event after it.
inline void movePlayCursorOff(const Event* event) {
  if (playCursor.load() == event) playCursor.store(event->next);
}

void resetTransport();

}  // namespace duzidu
