#include "app/controlLine.h"

#include "app/settings.h"
#include "document/appState.h"
#include "model/positionText.h"
#include "platform/viewHooks.h"
#include "playback/externalPlayer.h"
#include "playback/rtmidi.h"
#include "playback/transport.h"

namespace duzidu {

namespace {

// A cursor move of the Control Line's own, which must not restart playback under Follow.
void followPlayCursor(Document& doc) {
  followJump = true;
  if (Event* cursor = playCursor) goToEvent(doc, cursor->index);
  followJump = false;
}

}  // namespace

const char* playUnavailableHint() {
  if (useExtPlayer || rtmidiReady) return "";
  return "No MIDI output: start a MIDI server or set up the built-in synthesizer";
}

void controlLinePlay(Document& doc) {
  // A server that went away may be back: its ports are found again.
  if (!useExtPlayer && rtmidiReady && rtmidi().lostSource(nullptr) != 0) restartMidiOutput();
  if (doc.song.eventCount == 0 || !(useExtPlayer || rtmidiReady)) return;
  if (playing) stopPlayback();
  startPlayback(doc.song, doc.currentTick);
}

void controlLineStop() { stopPlayback(); }

void controlLineGoTo(Document& doc) {
  if (playing) followPlayCursor(doc);
}

void controlLineTick(Document& doc) {
  ViewHooks& hooks = doc.hooks();
  if (reportLostOutput()) {
    waitForPlaybackThread();
    hooks.setControlEnabled(controlStop, false);
    updatePlayerMenuItems();
  }
  if (useExtPlayer && playing) followExternalPlayer();
  bool showPlayPosition = false;
  if (!endReached && playing) {
    if (doc.follow)
      followPlayCursor(doc);
    else
      showPlayPosition = true;
  }
  if (endReached) {
    playing = false;
    endReached = false;
    waitForPlaybackThread();
    hooks.setControlEnabled(controlStop, false);
    updatePlayerMenuItems();
  }
  hooks.setControlEnabled(controlGoTo, showPlayPosition);
  hooks.setControlEnabled(controlPlayPosition, showPlayPosition);
  if (showPlayPosition) {
    Event* cursor = playCursor;
    char text[positionTextSize];
    hooks.setPlayPosition(
        formatPosition(tickToPosition(doc.song, cursor ? cursor->tick : 0), text));
  }
}

}  // namespace duzidu
