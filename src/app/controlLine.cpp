#include "app/controlLine.h"

#include "app/transport.h"
#include "document/appState.h"
#include "model/positionText.h"
#include "platform/viewHooks.h"
#include "playback/player.h"

namespace duzidu {

namespace {

// A cursor move of the Control Line's own, which must not restart playback under Follow.
void followPlayCursor(Document& doc, Player& player) {
  player.followJump = true;
  if (const Event* cursor = player.playCursor) goToEvent(doc, cursor->index);
  player.followJump = false;
}

}  // namespace

const char* playUnavailableHint() {
  if (programPlayer().useExtPlayer || programPlayer().rtmidiReady) return "";
  return "No MIDI output: start a MIDI server or set up the built-in synthesizer";
}

void controlLinePlay(Document& doc) {
  Player& player = programPlayer();
  playFrom(doc, player, doc.currentTick, playSpanFor(doc, player, false));
}

void controlLineStop() { programPlayer().stop(); }

void controlLineGoTo(Document& doc) {
  if (programPlayer().playing) followPlayCursor(doc, programPlayer());
}

void controlLineTick(Document& doc) {
  ViewHooks& hooks = doc.hooks();
  Player& player = programPlayer();
  player.reportLostOutput();
  if (player.useExtPlayer && player.playing) player.followExternalPlayer(doc.song);
  bool showPlayPosition = false;
  if (!player.endReached && player.playing) {
    if (doc.follow)
      followPlayCursor(doc, player);
    else
      showPlayPosition = true;
  }
  if (player.endReached) player.finishEnd();
  hooks.setControlEnabled(controlGoTo, showPlayPosition);
  hooks.setControlEnabled(controlPlayPosition, showPlayPosition);
  if (showPlayPosition) {
    const Event* cursor = player.playCursor;
    char text[positionTextSize];
    hooks.setPlayPosition(
        formatPosition(tickToPosition(doc.song, cursor ? cursor->tick : 0), text));
  }
}

}  // namespace duzidu
