#include "app/controlLine.h"

#include "app/transport.h"
#include "document/appState.h"
#include "document/songPlayer.h"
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

const char* playUnavailableHint(const Document& doc) {
  const Player& player = doc.player();
  if (player.useExtPlayer || player.rtmidiReady) return "";
  return "No MIDI output: start a MIDI server or set up the built-in synthesizer";
}

void controlLinePlay(Document& doc) {
  playFrom(doc, doc.currentTick, playSpanFor(doc, doc.player(), false));
}

void controlLineStop(Document& doc) { stopPlayback(doc); }

void controlLineGoTo(Document& doc) {
  if (songPlaying(doc)) followPlayCursor(doc, doc.player());
}

void controlLineTick(Document& doc) {
  // The player follows one song: the other documents' timers leave it alone.
  if (!ownsPlayback(doc)) return;
  Player& player = doc.player();
  player.reportLostOutput();
  if (player.useExtPlayer && player.playing) player.followExternalPlayer(doc.song);
  if (!player.endReached && player.playing && doc.follow) followPlayCursor(doc, player);
  if (player.endReached) player.finishEnd();
}

std::string playPositionText(const Document& doc) {
  if (!transportEnabled(doc, controlPlayPosition)) return {};
  const Player& player = doc.player();
  // While counting in, the field shows the count, Follow or not.
  if (player.countInBeat != 0) return countInText(player.countInBeat, player.countInBarBeats());
  const Event* cursor = player.playCursor;
  char text[positionTextSize];
  return formatPosition(tickToPosition(doc.song, cursor ? cursor->tick : 0), text);
}

}  // namespace duzidu
