#include "playback/transport.h"

#include <chrono>
#include <string>
#include <thread>

#include "platform/commandIds.h"
#include "model/timing.h"
#include "platform/viewHooks.h"
#include "playback/midiOutput.h"

namespace duzidu {

std::atomic<bool> playing{false};
std::atomic<bool> endReached{false};
std::atomic<uint32_t> playerThread{0};
std::atomic<Event*> playCursor{nullptr};
std::atomic<int> lostOutputPort{-1};
std::atomic<const char*> lostOutputReason{nullptr};
Song* playedSong = nullptr;

bool resumePending = false;
bool followJump = false;
bool rtmidiReady = false;
bool useExtPlayer = false;
bool extSettingsOpen = false;

namespace {

PlaybackEngine silentEngine;
PlaybackEngine* engine = &silentEngine;

}  // namespace

// The thread notices a cleared `playing` within its own sleep; poll for its end.
void PlaybackEngine::waitForThread() {
  while (playerThread.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

void setPlaybackEngine(PlaybackEngine* newEngine) {
  engine = newEngine ? newEngine : &silentEngine;
}

void waitForPlaybackThread() { engine->waitForThread(); }

void updatePlayerMenuItems() {
  ViewHooks& hooks = viewHooks();
  hooks.setMenuItemEnabled(cmdExternalPlayer, !playing && !resumePending && !endReached);
}

bool reportLostOutput() {
  int port = lostOutputPort.exchange(-1);
  if (port < 0) return false;
  std::string text = port < portCount ? std::string(outputPorts[port].hwName) + ": " : "";
  const char* reason = lostOutputReason.load();
  text += reason ? reason : messageText(msgOutputLost);
  viewHooks().showError(msgOutputLost, text);
  return true;
}

void startPlayback(Song& song, uint32_t startTick) {
  if (extSettingsOpen) return;
  resumePending = false;
  playedSong = &song;
  if (song.eventCount > 0) {
    // An end not yet noticed by the Control Line belongs to the playback before: left set, the
    // next tick would take it for the end of this one.
    if (useExtPlayer || rtmidiReady) endReached = false;
    if (useExtPlayer) {
      // A failed start has been reported; the menu still has to show the cleared resume.
      if (engine->startExternal(startTick)) {
        playing = true;
        viewHooks().setControlEnabled(controlStop, true);
      }
    } else if (rtmidiReady) {
      // At most one playback thread: a previous one may still be in its end step.
      engine->waitForThread();
      playing = true;
      playCursor = song.firstEvent;
      if (engine->startThread(tickToMs(song, startTick))) {
        viewHooks().setControlEnabled(controlStop, true);
      } else {
        // No thread: the transport stays stopped rather than claiming to play.
        playing = false;
      }
    }
  }
  updatePlayerMenuItems();
}

void stopPlayback() {
  if (!playing) {
    engine->waitForThread();
    return;
  }
  playing = false;
  if (useExtPlayer)
    engine->stopExternal();
  else
    engine->waitForThread();
  viewHooks().setControlEnabled(controlStop, false);
  updatePlayerMenuItems();
}

void resetTransport() {
  playing = false;
  endReached = false;
  playerThread = 0;
  playCursor = nullptr;
  playedSong = nullptr;
  lostOutputPort = -1;
  lostOutputReason = nullptr;
  resumePending = false;
  followJump = false;
  rtmidiReady = false;
  useExtPlayer = false;
  extSettingsOpen = false;
  engine = &silentEngine;
}

}  // namespace duzidu
